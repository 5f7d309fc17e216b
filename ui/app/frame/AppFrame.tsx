// The window's frame: the navigation pane beside the content column (title bar, ribbon, error bar,
// stage with the side panel, status bar), with the two splitters and their stored sizes.
import {
  createContext,
  useCallback,
  useContext,
  useMemo,
  useRef,
  useState,
  type CSSProperties,
  type PointerEvent as ReactPointerEvent,
  type ReactNode,
} from "react";
import { ErrorBar } from "../ui/ErrorBar";
import {
  dragNav,
  dragPanel,
  NAV_COMPACT_W,
  NAV_DEFAULT_W,
  PANEL_DEFAULT_W,
  readFrameSizes,
  writeStored,
  type NavMode,
} from "./layoutPrefs";

export interface FrameLayout {
  nav: NavMode;
  navW: number;
  panelW: number;
  setNav(mode: NavMode): void;
}

const FrameLayoutContext = createContext<FrameLayout | null>(null);

/** The navigation mode and sizes, for the parts inside the frame that switch them. */
export function useFrameLayout(): FrameLayout {
  const layout = useContext(FrameLayoutContext);
  if (!layout) throw new Error("useFrameLayout outside AppFrame");
  return layout;
}

export interface AppFrameProps {
  /** The navigation pane's content. */
  nav?: ReactNode;
  /** The ribbon's tab row, which is the title bar. */
  titleBar: ReactNode;
  ribbon?: ReactNode;
  stage: ReactNode;
  /** The side panel, shown when given. */
  panel?: ReactNode;
  statusBar: ReactNode;
  /** Dialogs and other layers above the frame. */
  children?: ReactNode;
}

const SPLITTER_TITLE = "끌어서 너비 조절 · 두 번 클릭하면 기본 크기";

/** A left-button drag that reports the horizontal movement until release. */
function startDrag(
  e: ReactPointerEvent<HTMLElement>,
  onMove: (dx: number) => void,
  onStart: () => void,
  onEnd: () => void,
): void {
  if (e.button !== 0) return;
  e.preventDefault();
  const el = e.currentTarget;
  const x0 = e.clientX;
  const pointer = e.pointerId;
  el.setPointerCapture(pointer);
  onStart();
  const move = (m: PointerEvent) => onMove(m.clientX - x0);
  const end = () => {
    el.removeEventListener("pointermove", move);
    el.removeEventListener("pointerup", end);
    el.removeEventListener("pointercancel", end);
    if (el.hasPointerCapture(pointer)) el.releasePointerCapture(pointer);
    onEnd();
  };
  el.addEventListener("pointermove", move);
  el.addEventListener("pointerup", end);
  el.addEventListener("pointercancel", end);
}

export function AppFrame({ nav, titleBar, ribbon, stage, panel, statusBar, children }: AppFrameProps) {
  const initial = useRef(readFrameSizes()).current;
  const [navMode, setNavMode] = useState<NavMode>(initial.nav);
  const [navW, setNavW] = useState(initial.navW);
  const [panelW, setPanelW] = useState(initial.panelW);
  const [resizing, setResizing] = useState(false);

  const setNav = useCallback((mode: NavMode) => {
    setNavMode(mode);
    writeStored("bmap.nav", mode);
  }, []);

  const onNavSplitter = (e: ReactPointerEvent<HTMLElement>) => {
    const start = navMode === "compact" ? NAV_COMPACT_W : navW;
    let last = { nav: navMode, navW };
    startDrag(
      e,
      (dx) => {
        const next = dragNav(start, dx);
        last = { nav: next.nav, navW: next.navW ?? last.navW };
        setNavMode(last.nav);
        setNavW(last.navW);
      },
      () => setResizing(true),
      () => {
        setResizing(false);
        writeStored("bmap.nav", last.nav);
        writeStored("bmap.navW", last.navW);
      },
    );
  };

  const onPanelSplitter = (e: ReactPointerEvent<HTMLElement>) => {
    const start = panelW;
    let last = panelW;
    startDrag(
      e,
      (dx) => {
        last = dragPanel(start, dx);
        setPanelW(last);
      },
      () => setResizing(true),
      () => {
        setResizing(false);
        writeStored("bmap.panelW", last);
      },
    );
  };

  const layout = useMemo<FrameLayout>(
    () => ({ nav: navMode, navW, panelW, setNav }),
    [navMode, navW, panelW, setNav],
  );
  const hasPanel = panel !== undefined && panel !== null && panel !== false;
  const classes = ["app", `nav-${navMode}`, hasPanel ? "has-panel" : "", resizing ? "resizing" : ""]
    .filter(Boolean)
    .join(" ");
  const style = {
    "--nav-w": `${navMode === "compact" ? NAV_COMPACT_W : navW}px`,
    "--panel-w": `${panelW}px`,
  } as CSSProperties;

  return (
    <FrameLayoutContext.Provider value={layout}>
      <div className={classes} style={style}>
        <aside className="nav-pane">
          {nav}
          <div
            className="splitter nav-splitter"
            title={SPLITTER_TITLE}
            onPointerDown={onNavSplitter}
            onDoubleClick={() => {
              setNav("full");
              setNavW(NAV_DEFAULT_W);
              writeStored("bmap.navW", NAV_DEFAULT_W);
            }}
          />
        </aside>
        <div className="content">
          {titleBar}
          {ribbon}
          <ErrorBar />
          <div className="body">
            <div className="stage">{stage}</div>
            {hasPanel && (
              <>
                <div
                  className="splitter panel-splitter"
                  title={SPLITTER_TITLE}
                  onPointerDown={onPanelSplitter}
                  onDoubleClick={() => {
                    setPanelW(PANEL_DEFAULT_W);
                    writeStored("bmap.panelW", PANEL_DEFAULT_W);
                  }}
                />
                <aside className="side-panel">{panel}</aside>
              </>
            )}
          </div>
          {statusBar}
        </div>
        {children}
      </div>
    </FrameLayoutContext.Provider>
  );
}
