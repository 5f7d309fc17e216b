// The editor's engine, as the editor creates it, on a bare page for browser tests of editing.
import "../../../ui/fonts/fonts.css";
import {
  applyMapPalette,
  createMindMapEngine,
  installTypeToEdit,
} from "../../../ui/editor/createMindMapEngine";
import { findMapTheme } from "../../../ui/editor/themes/mapThemes";
import { buildThemeConfig } from "../../../ui/editor/themes/themeConfig";

const el = document.getElementById("map")!;
const engine = createMindMapEngine(el, buildThemeConfig(findMapTheme("dancheong")));
installTypeToEdit(engine);
const w = window as unknown as Record<string, unknown>;
w.mindMap = engine;
/** Switches the map theme (screenshots in light and dark). */
w.applyMapTheme = (id: string) => {
  const theme = findMapTheme(id);
  applyMapPalette(engine, buildThemeConfig(theme), theme.palette);
};
w.dataChanges = 0;
engine.on("data_change", () => (w.dataChanges as number)++);
/** Texts of the drawn nodes, in drawing order, one entry per node (lines joined by "\n"). */
w.drawnTexts = () =>
  [...el.querySelectorAll(".mm-node")].map((g) =>
    [...g.querySelectorAll(".mm-text-node-wrap")].map((t) => t.textContent).join("\n"),
  );
engine.on("node_tree_render_end", function ready() {
  engine.off("node_tree_render_end", ready);
  document.body.dataset.ready = "1";
});
