// The mini toolbar: the most common edits, floating just above (or below) the selected nodes. It
// follows the engine's view, and hides while the pointer is busy, a text editor or presentation runs,
// or a menu or dialog is open.
import {
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type ReactElement,
  type ReactNode,
  type Ref,
} from "react";
import { createPortal } from "react-dom";
import type { EventName, MindMap, MindMapNode } from "../../editor/engine";
import { isPresenting } from "../../editor/presentation";
import { useEngineRerender } from "../../editor/useEngineRerender";
import { keysOf, labelWithKeys, type Keymap } from "../actions/keys";
import { Icon, type IconKey } from "../ui/icons";
import { popupPlace, toolbarPlace, type Box } from "./placement";
import { StickerPanel } from "./StickerPanel";

export const TEXT_COLORS = [
  "#D64545",
  "#E8622C",
  "#E39B12",
  "#2E9E5B",
  "#159A9C",
  "#2F6FDE",
  "#7B55C7",
  "#D94C8A",
  "#3A3F48",
  "#6B7280",
];
export const FILL_COLORS = [
  "#FDE2E2",
  "#FFE8D6",
  "#FFF4D6",
  "#E3F4E8",
  "#DDF3F2",
  "#E2ECFD",
  "#ECE5FA",
  "#FBE3EE",
  "#FFFFFF",
  "transparent",
];

export type AiChoice = "expand" | "examples" | "questions" | "shorten" | "chat";
export const AI_CHOICES: { id: AiChoice; label: string }[] = [
  { id: "expand", label: "넓히기 · 하위 아이디어" },
  { id: "examples", label: "예시 추가" },
  { id: "questions", label: "질문 만들기" },
  { id: "shorten", label: "짧게 다듬은 후보" },
  { id: "chat", label: "AI 대화창에서 묻기" },
];

export interface MinibarActions {
  child(): void;
  bold(): void;
  color(color: string): void;
  fill(color: string): void;
  sticker(key: string): void;
  prio(level: number): void;
  note(): void;
  /** Absent until the AI actions exist; the AI button is then left out. */
  ai?(choice: AiChoice): void;
  /** Absent until the node menu exists; the more button is then left out. */
  more?(x: number, y: number): void;
}

export interface MinibarProps {
  engine: MindMap | null;
  /** The open map's id: a pop-up closes when another map opens. */
  mapId: string | null;
  revision: number;
  keymap: Keymap | null;
  aiBusy?: boolean;
  /** True while a context menu, a dialog or a ribbon menu is open. */
  hidden?: boolean;
  actions: MinibarActions;
}

type Popup = "color" | "fill" | "sticker" | "prio" | "ai";

const EVENTS: EventName[] = [
  "node_active",
  "scale",
  "translate",
  "node_tree_render_end",
  "view_data_change",
  "before_show_text_edit",
  "hide_text_edit",
  "node_dragging",
  "node_dragend",
  "mousedown",
  "mouseup",
];

/** The page box of a node's drawing, or null when it is not drawn. */
export function drawnBox(node: MindMapNode): Box | null {
  const el = node.group?.node as SVGGraphicsElement | undefined;
  if (!el || !el.isConnected) return null;
  const r = el.getBoundingClientRect();
  return r.width || r.height ? { left: r.left, top: r.top, right: r.right, bottom: r.bottom } : null;
}

/** Whether the pointer is pressed on the map or dragging a node. */
function usePointerBusy(engine: MindMap | null): boolean {
  const [busy, setBusy] = useState(false);
  useEffect(() => {
    if (!engine) return;
    const on = () => setBusy(true);
    const off = () => setBusy(false);
    engine.on("mousedown", on);
    engine.on("node_dragging", on);
    engine.on("mouseup", off);
    engine.on("node_dragend", off);
    return () => {
      engine.off("mousedown", on);
      engine.off("node_dragging", on);
      engine.off("mouseup", off);
      engine.off("node_dragend", off);
    };
  }, [engine]);
  return busy;
}

function ToolButton(props: {
  icon: IconKey;
  title: string;
  onPress: (el: HTMLButtonElement) => void;
  on?: boolean;
  disabled?: boolean;
  name: string;
}) {
  return (
    <button
      type="button"
      className={"mini-btn" + (props.on ? " on" : "")}
      title={props.title}
      aria-label={props.title}
      data-mini={props.name}
      disabled={props.disabled}
      onClick={(e) => props.onPress(e.currentTarget)}
    >
      <Icon name={props.icon} size={18} />
    </button>
  );
}

export function Minibar({ engine, mapId, revision, keymap, aiBusy, hidden, actions }: MinibarProps) {
  useEngineRerender(engine, EVENTS);
  const busy = usePointerBusy(engine);
  const bar = useRef<HTMLDivElement>(null);
  const popupEl = useRef<HTMLDivElement>(null);
  const [popup, setPopup] = useState<Popup | null>(null);

  const selected = engine ? [...engine.renderer.activeNodeList] : [];
  const firstUid = selected[0]?.uid ?? null;
  useEffect(() => setPopup(null), [firstUid, mapId]);
  useEffect(() => {
    if (!popup) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Escape" || e.isComposing) return;
      e.preventDefault();
      setPopup(null);
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, [popup]);

  const visible =
    !!engine &&
    !hidden &&
    !busy &&
    selected.length > 0 &&
    !engine.textEdit.isShowTextEdit() &&
    !isPresenting(engine);

  // Placed after every commit, outside React's render: every box is read first, then the toolbar and
  // its pop-up are written once each. Reading boxes while rendering, or measuring the toolbar into
  // state and rendering again, made WebKit lay the whole window out several times per change.
  useLayoutEffect(() => {
    const el = bar.current;
    if (!el || !engine || !visible) return;
    placeToolbar(el, popupEl.current, popup, engine.el, selected);
  });

  // Hidden, the toolbar stays in the page, unseen: taking it out of the layout (or putting it back)
  // had WebKit lay out and repaint the whole stage with the map's drawing, some 20-50 ms in the
  // frame of every selection that comes or goes (an undo, an insert). Its buttons stay as they
  // were last shown, so that hiding it changes nothing else; while it stays hidden the same element
  // is given back, so a pan with nothing selected does not build it again every frame.
  const shownSingle = useRef(true);
  const hiddenBar = useRef<ReactElement | null>(null);
  if (!engine) return null;
  if (visible) hiddenBar.current = null;
  else if (hiddenBar.current) return hiddenBar.current;
  if (visible) shownSingle.current = selected.length === 1;
  const single = shownSingle.current;
  // A pop-up goes with its toolbar (it lies outside it, over the page), and is back with it.
  const open = visible ? popup : null;
  const toggle = (p: Popup) => setPopup((now) => (now === p ? null : p));
  const prioKeys = keysOf("prio1", keymap);
  const pop = (content: ReactNode) => <MiniPopup ref={popupEl}>{content}</MiniPopup>;

  const element = (
    <div
      ref={bar}
      className={visible ? "minibar" : "minibar off"}
      aria-hidden={visible ? undefined : true}
      data-testid="minibar"
      data-revision={revision}
      onMouseDown={(e) => {
        // The map must not take this press as a click on the canvas (it would drop the selection).
        e.stopPropagation();
        if (!(e.target instanceof HTMLInputElement)) e.preventDefault();
      }}
    >
      {single && (
        <ToolButton
          name="child"
          icon="add"
          title={labelWithKeys("하위 주제", "child", keymap)}
          onPress={() => actions.child()}
        />
      )}
      <ToolButton
        name="bold"
        icon="bold"
        title={labelWithKeys("굵게", "bold", keymap)}
        onPress={() => actions.bold()}
      />
      <span className="mini-anchor">
        <ToolButton
          name="color"
          icon="textColor"
          title="글자 색"
          on={open === "color"}
          onPress={() => toggle("color")}
        />
        {open === "color" &&
          pop(
            <SwatchGrid
              colors={TEXT_COLORS}
              pick={(c) => {
                actions.color(c);
                setPopup(null);
              }}
            />,
          )}
      </span>
      <span className="mini-anchor">
        <ToolButton
          name="fill"
          icon="fill"
          title="채우기 색"
          on={open === "fill"}
          onPress={() => toggle("fill")}
        />
        {open === "fill" &&
          pop(
            <SwatchGrid
              colors={FILL_COLORS}
              pick={(c) => {
                actions.fill(c);
                setPopup(null);
              }}
            />,
          )}
      </span>
      <span className="mini-sep" />
      <span className="mini-anchor">
        <ToolButton
          name="sticker"
          icon="sticker"
          title="스티커"
          on={open === "sticker"}
          onPress={() => toggle("sticker")}
        />
        {open === "sticker" && pop(<StickerPanel pick={(key) => actions.sticker(key)} />)}
      </span>
      <span className="mini-anchor">
        <ToolButton
          name="prio"
          icon="flag"
          title={prioKeys ? `우선순위 (${prioKeys}…)` : "우선순위"}
          on={open === "prio"}
          onPress={() => toggle("prio")}
        />
        {open === "prio" &&
          pop(
            <div className="pick-row">
              {[1, 2, 3, 4, 5, 0].map((n) => (
                <button
                  key={n}
                  type="button"
                  className="pick-chip"
                  title={n ? `우선순위 ${n}` : "지우기"}
                  onClick={() => {
                    actions.prio(n);
                    setPopup(null);
                  }}
                >
                  {n || "✕"}
                </button>
              ))}
            </div>,
          )}
      </span>
      {single && (
        <ToolButton
          name="note"
          icon="note"
          title={labelWithKeys("메모", "note", keymap)}
          onPress={() => actions.note()}
        />
      )}
      {single && actions.ai && (
        <span className="mini-anchor">
          <ToolButton
            name="ai"
            icon="sparkle"
            title="AI"
            disabled={aiBusy}
            on={open === "ai"}
            onPress={() => toggle("ai")}
          />
          {open === "ai" &&
            pop(
              <div className="mini-menu" role="menu">
                {AI_CHOICES.map((c) => (
                  <button
                    key={c.id}
                    type="button"
                    role="menuitem"
                    onClick={() => {
                      setPopup(null);
                      actions.ai?.(c.id);
                    }}
                  >
                    {c.label}
                  </button>
                ))}
              </div>,
            )}
        </span>
      )}
      {actions.more && (
        <>
          <span className="mini-sep" />
          <ToolButton
            name="more"
            icon="more"
            title="더 보기"
            onPress={(el) => {
              const r = el.getBoundingClientRect();
              actions.more?.(r.left, r.bottom + 4);
            }}
          />
        </>
      )}
    </div>
  );
  if (!visible) hiddenBar.current = element;
  return element;
}

const boxOf = (r: DOMRect): Box => ({ left: r.left, top: r.top, right: r.right, bottom: r.bottom });

function unionOf(boxes: readonly (Box | null)[]): Box | null {
  const drawn = boxes.filter((b): b is Box => b !== null);
  if (!drawn.length) return null;
  return {
    left: Math.min(...drawn.map((b) => b.left)),
    top: Math.min(...drawn.map((b) => b.top)),
    right: Math.max(...drawn.map((b) => b.right)),
    bottom: Math.max(...drawn.map((b) => b.bottom)),
  };
}

/** Where the toolbar was last put, so that a redraw which leaves it in place writes nothing. */
const written = new WeakMap<HTMLElement, { key: string; x: number; y: number }>();

/**
 * Puts the toolbar `el` (at the stage's top left, moved by a transform, so that how it wraps does
 * not depend on where it stands) above or below the drawn `selected` nodes in the engine container
 * `stage`, and the open pop-up `popupEl` (opened from the button `name`) beside them. All boxes are
 * read before anything is written, so a change costs the window at most one layout before it is
 * painted.
 */
function placeToolbar(
  el: HTMLElement,
  popupEl: HTMLElement | null,
  name: Popup | null,
  stage: HTMLElement,
  selected: readonly MindMapNode[],
): void {
  // Reads.
  const e = boxOf(stage.getBoundingClientRect());
  const boxes = selected.map(drawnBox);
  const width = el.offsetWidth;
  const height = el.offsetHeight;
  const was = el.getBoundingClientRect();
  const button = popupEl && name ? el.querySelector(`[data-mini="${name}"]`)?.getBoundingClientRect() : null;
  const popupSize = popupEl ? { width: popupEl.offsetWidth, height: popupEl.offsetHeight } : null;
  const win = { width: window.innerWidth, height: window.innerHeight };

  // Writes.
  const place = toolbarPlace(e, boxes, width, height);
  const x = place ? Math.round(place.x) : 0;
  const y = place ? Math.round(place.y) : 0;
  const key = place ? `${place.below ? "below " : ""}${x} ${y}` : "hidden";
  const before = written.get(el) ?? { key: "", x: 0, y: 0 };
  if (before.key !== key) {
    written.set(el, { key, x: place ? x : before.x, y: place ? y : before.y });
    if (place) {
      el.style.transform = `translate(${x}px, ${y}px)`;
      if (before.key === "hidden") el.style.visibility = "";
      el.classList.toggle("below", place.below);
    } else el.style.visibility = "hidden";
  }
  if (!popupEl) return;
  const nodes = unionOf(boxes);
  if (!place || !button || !popupSize || !nodes) {
    popupEl.style.visibility = "hidden";
    return;
  }
  // The toolbar's box and the button's where the write above has just moved them.
  const dx = x - before.x;
  const dy = y - before.y;
  const shift = (b: Box): Box => ({
    left: b.left + dx,
    top: b.top + dy,
    right: b.right + dx,
    bottom: b.bottom + dy,
  });
  const barBox = shift(was);
  const buttonBox = shift(button);
  const at = popupPlace(buttonBox, barBox, nodes, popupSize, win);
  popupEl.style.left = `${at.left}px`;
  popupEl.style.top = `${at.top}px`;
  popupEl.style.visibility = "visible";
}

/**
 * A toolbar pop-up, in a layer of its own above the stage and every bar, placed by the toolbar
 * beside the nodes it acts on rather than over them, again on every redraw of the toolbar, so it
 * follows the view; it stays hidden until it has been measured and placed once.
 */
function MiniPopup({ ref, children }: { ref: Ref<HTMLDivElement>; children: ReactNode }) {
  return createPortal(
    // Presses inside stay with the toolbar (React carries them up the tree), away from the map.
    <div ref={ref} className="mini-popup" data-testid="mini-popup" style={{ visibility: "hidden" }}>
      {children}
    </div>,
    document.body,
  );
}

/** A pop-up's colour swatches; "transparent" is the "no fill" swatch. */
function SwatchGrid({ colors, pick }: { colors: readonly string[]; pick: (color: string) => void }) {
  return (
    <div className="swatch-grid">
      {colors.map((c) => {
        const none = c === "transparent";
        return (
          <button
            key={c}
            type="button"
            className={"swatch" + (none ? " none" : "")}
            title={none ? "채우기 없음" : c}
            style={none ? undefined : { background: c }}
            onClick={() => pick(c)}
          >
            {none ? "∅" : null}
          </button>
        );
      })}
    </div>
  );
}
