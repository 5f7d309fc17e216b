// An editor started on one map in an interface theme, and stepped through the two window sizes its
// pictures are taken at.
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { makeSandbox, startEditor, writeMapFile } from "./webdriver.mjs";

/** Starts the editor with one map in its documents folder, open, in the interface theme given. */
export function startOnMap(id, mindMap, { uiTheme = "light" } = {}) {
  const sandbox = makeSandbox();
  writeMapFile(sandbox.dirs.docs, id, mindMap);
  writeFileSync(
    join(sandbox.dirs.appConfig, "settings.json"),
    JSON.stringify({ uiTheme, lastMap: id, prefs: { onboarded: true } }),
  );
  return startEditor({ sandbox });
}

/** Runs `step(width, height)` at 1280×800 and at the smallest window, 800×520, once settled at each. */
export async function atBothSizes(editor, step) {
  for (const [width, height] of [
    [1280, 800],
    [800, 520],
  ]) {
    await editor.setWindowSize(width, height);
    await editor.waitFor(`return innerWidth === ${width} && innerHeight === ${height};`);
    await editor.settled();
    await step(width, height);
  }
}
