// The application's key handling around the editor's engine: the dispatcher with its action table,
// the find box, the dialogs, and a stand-in ribbon tab whose buttons are the key tips' targets.
import "../../../ui/styles/base.css";
import { useEffect, useRef, useState } from "react";
import { createRoot } from "react-dom/client";
import { actionById, type ActionContext } from "../../../ui/app/actions/actions";
import { installKeyDispatcher } from "../../../ui/app/actions/dispatcher";
import { KEYTIP_TABS } from "../../../ui/app/actions/keyTips";
import type { Keymap } from "../../../ui/app/actions/keys";
import { KeymapEditor } from "../../../ui/app/actions/KeymapEditor";
import { ShortcutListDialog } from "../../../ui/app/actions/ShortcutListDialog";
import { FindBox } from "../../../ui/app/find/FindBox";
import { ReplaceDialog } from "../../../ui/app/find/ReplaceDialog";
import { getToastState, runToastAction } from "../../../ui/app/ui/toast";
import { ModalShell } from "../../../ui/app/ui/ModalShell";
import { dialogs, useOpenDialog } from "../../../ui/app/ui/dialogs";
import { createMindMapEngine } from "../../../ui/editor/createMindMapEngine";
import { findMapTheme } from "../../../ui/editor/themes/mapThemes";
import { buildThemeConfig } from "../../../ui/editor/themes/themeConfig";

const engine = createMindMapEngine(
  document.getElementById("map")!,
  buildThemeConfig(findMapTheme("dancheong")),
);
const w = window as unknown as Record<string, unknown>;
w.mindMap = engine;
w.ran = [] as string[];
w.tabs = [] as string[];
w.toast = () => getToastState();
w.runToastAction = runToastAction;
const ran = (what: string) => (w.ran as string[]).push(what);

const VIEW_COMMANDS = ["level1", "level2", "level3", "levelAll", "fit"];

function Page() {
  // The page's one dialog store, as in the application: the key dispatcher reads it.
  const dialog = useOpenDialog();
  const [tab, setTab] = useState("home");
  const find = useRef<HTMLInputElement>(null);
  const [map, setMap] = useState<Keymap>({});
  const keymap = useRef<Keymap>(map);
  keymap.current = map;
  const ctx = useRef<ActionContext>({
    engine,
    notify: (m) => ran(`notify:${m}`),
    hasMap: () => true,
    saveNow: () => ran("save"),
    togglePalette: () => dialogs.toggle("palette"),
    openShortcutList: () => dialogs.open("shortcuts"),
    openReplace: () => dialogs.open("replace"),
    focusFind: () => {
      find.current?.focus();
      find.current?.select();
    },
  });
  useEffect(
    () =>
      installKeyDispatcher({
        ctx: ctx.current,
        keymap: () => keymap.current,
        root: () => document.getElementById("root"),
        showRibbonTab: (t) => {
          (w.tabs as string[]).push(t);
          setTab(t);
        },
      }),
    [],
  );
  return (
    <>
      <div className="ribbon">
        {Object.entries(KEYTIP_TABS).map(([letter, id]) => (
          <button key={id} type="button" className="ribbon-tab" data-tab={id}>
            {id} ({letter})
          </button>
        ))}
        <div data-keytip-panel="" data-shown-tab={tab}>
          {tab === "view" &&
            VIEW_COMMANDS.map((id) => (
              <button
                key={id}
                type="button"
                data-keytip-command=""
                data-command={id}
                onClick={() => {
                  ran(`click:${id}`);
                  actionById(id)!.run!(ctx.current);
                }}
              >
                {actionById(id)!.label}
              </button>
            ))}
        </div>
        <FindBox keymap={map} openReplace={() => dialogs.open("replace")} ref={find} />
      </div>
      {location.search.includes("keys") && (
        <div
          className="settings-keys"
          style={{
            position: "fixed",
            zIndex: 5,
            inset: "60px 0 0 auto",
            width: 560,
            overflow: "auto",
            padding: 16,
            background: "var(--fill-input)",
          }}
        >
          <KeymapEditor keymap={map} onChange={setMap} />
        </div>
      )}
      {dialog === "palette" && (
        <ModalShell title="명령 찾기" onClose={() => dialogs.close("palette")} className="palette">
          <p>palette</p>
        </ModalShell>
      )}
      {dialog === "shortcuts" && (
        <ShortcutListDialog keymap={map} onClose={() => dialogs.close("shortcuts")} />
      )}
      {dialog === "replace" && <ReplaceDialog engine={engine} onClose={() => dialogs.close("replace")} />}
    </>
  );
}

engine.on("node_tree_render_end", function ready() {
  engine.off("node_tree_render_end", ready);
  createRoot(document.getElementById("root")!).render(<Page />);
  document.body.dataset.ready = "1";
});
