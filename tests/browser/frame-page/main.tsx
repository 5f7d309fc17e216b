// The window frame on its own, for the browser tests: query parameters choose the theme, and
// `window.frameTest` opens the dialog, shows the side panel and reports messages.
import { useState } from "react";
import { createRoot } from "react-dom/client";
import "../../../ui/styles/base.css";
import { AppFrame } from "../../../ui/app/frame/AppFrame";
import { TitleBar } from "../../../ui/app/frame/TitleBar";
import { useFrameBehaviour, useWindowTitle } from "../../../ui/app/frame/useFrame";
import { useUiTheme } from "../../../ui/app/frame/useUiTheme";
import { FlyoutItem, MenuSeparator, PopupMenu } from "../../../ui/app/ui/Menu";
import { ModalShell } from "../../../ui/app/ui/ModalShell";
import { Button } from "../../../ui/app/ui/Button";
import { StatusBar } from "../../../ui/app/ui/StatusBar";
import { showToast } from "../../../ui/app/ui/toast";
import type { ZoomControl } from "../../../ui/app/ui/zoom";

const query = new URLSearchParams(location.search);

// A stand-in for the engine's view: the scale alone.
function fakeZoom(initial: number): ZoomControl & { calls: string[] } {
  let scale = initial;
  const handlers = new Set<(s: number) => void>();
  const set = (s: number) => {
    scale = Math.round(s * 100) / 100;
    handlers.forEach((h) => h(scale));
  };
  const calls: string[] = [];
  return {
    calls,
    scale: () => scale,
    onScale(h) {
      handlers.add(h);
      return () => handlers.delete(h);
    },
    setScale: (s) => {
      calls.push(`set ${s}`);
      set(s);
    },
    zoomIn: () => set(scale + 0.1),
    zoomOut: () => set(scale - 0.1),
    fit: () => calls.push("fit"),
  };
}

const zoom = fakeZoom(Number(query.get("scale") ?? "1"));
const mapTitle = query.get("map");

declare global {
  interface Window {
    frameTest: {
      openDialog(open: boolean): void;
      showPanel(open: boolean): void;
      showToast: typeof showToast;
      zoomCalls: string[];
      actions: number;
      chosen: string[];
    };
  }
}

function FrameTest() {
  useFrameBehaviour();
  useUiTheme({
    uiTheme: query.get("theme") ?? undefined,
    accent: query.get("accent") ?? undefined,
    mapDark: false,
  });
  useWindowTitle(mapTitle);
  const [dialog, setDialog] = useState(query.get("dialog") === "1");
  const [panel, setPanel] = useState(query.get("panel") === "1");
  const [menu, setMenu] = useState<{ x: number; y: number } | null>(null);
  // Records each choice with whether the menu is gone right after it.
  const choose = (label: string) => () =>
    queueMicrotask(() =>
      window.frameTest.chosen.push(`${label}:${document.querySelector(".menu") === null}`),
    );
  window.frameTest.openDialog = setDialog;
  window.frameTest.showPanel = setPanel;
  return (
    <AppFrame
      nav={<div className="nav-head" data-drag-region="" />}
      titleBar={<TitleBar title={mapTitle} beforeClose={async () => {}} />}
      stage={
        <div style={{ padding: 24 }}>
          <input id="field" placeholder="입력" />
        </div>
      }
      panel={panel ? <div style={{ padding: 16 }}>속성</div> : null}
      statusBar={
        <StatusBar
          map={
            mapTitle
              ? { nodeCount: 12, layoutLabel: null, zoom, outline: { shown: false, toggle: () => {} } }
              : null
          }
          onContextMenu={(e) => setMenu({ x: e.clientX, y: e.clientY })}
        />
      }
    >
      {menu && (
        <PopupMenu x={menu.x} y={menu.y} onClose={() => setMenu(null)}>
          <FlyoutItem icon="history" label="버전 기록" keys="Ctrl+H" onSelect={choose("versions")} />
          <MenuSeparator />
          <FlyoutItem icon="trash" label="휴지통" danger onSelect={choose("trash")} />
        </PopupMenu>
      )}
      {dialog && (
        <ModalShell title="버전 기록" icon="history" wide onClose={() => setDialog(false)}>
          <div style={{ padding: "0 20px 16px" }}>저장할 때 10분마다 이전 상태가 자동으로 남습니다.</div>
          <div className="modal-foot">
            <Button>지금 버전 남기기</Button>
            <Button primary>이 버전으로 되돌리기</Button>
          </div>
        </ModalShell>
      )}
    </AppFrame>
  );
}

window.frameTest = {
  openDialog: () => {},
  showPanel: () => {},
  showToast,
  zoomCalls: zoom.calls,
  actions: 0,
  chosen: [],
};
createRoot(document.getElementById("root")!).render(<FrameTest />);
document.body.dataset.ready = "1";
