// The editor's engine with the outline view over it, for browser tests of the outline. The page
// stands in for the editor: a revision counter, an open map id, and a switch between the two.
import { createElement } from "react";
import { createRoot } from "react-dom/client";
import "../../../ui/styles/base.css";
import { createMindMapEngine } from "../../../ui/editor/createMindMapEngine";
import { OutlineView } from "../../../ui/editor/outline/OutlineView";
import { flushOpenOutline } from "../../../ui/editor/outline/outlineSession";
import { findMapTheme } from "../../../ui/editor/themes/mapThemes";
import { buildThemeConfig } from "../../../ui/editor/themes/themeConfig";

const engine = createMindMapEngine(
  document.getElementById("map")!,
  buildThemeConfig(findMapTheme("dancheong")),
);
const root = createRoot(document.getElementById("outline")!);
const w = window as unknown as Record<string, unknown>;
let revision = 0;
let shown = false;
w.mapId = "A";
w.updates = 0;
w.mindMap = engine;
const originalUpdate = engine.updateData.bind(engine);
engine.updateData = (data: unknown) => {
  (w.updates as number)++;
  originalUpdate(data);
};
const draw = () =>
  root.render(
    shown
      ? createElement(OutlineView, {
          engine,
          revision,
          mapId: () => w.mapId as string,
          onClose: () => setShown(false),
        })
      : null,
  );
const setShown = (v: boolean) => {
  shown = v;
  draw();
};
engine.on("data_change", () => {
  revision++;
  draw();
});
engine.on("node_active", () => {
  revision++;
  draw();
});
w.showOutline = setShown;
/** What the document host does before it opens another map: flush, then switch. */
w.switchMap = (id: string, data: unknown) => {
  flushOpenOutline();
  w.mapId = id;
  engine.setData(data);
};
engine.on("node_tree_render_end", function ready() {
  engine.off("node_tree_render_end", ready);
  document.body.dataset.ready = "1";
});
