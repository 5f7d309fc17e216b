// While an agent writes the open map through the real MCP server, each of its changes taken in is
// told in the status bar; moving another map to the trash offers 되돌리기 there, and that offer stays
// its whole time, however many changes are taken in meanwhile, and still brings the map back.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { centreOf, clickThroughX, until, writeMapFile } from "./webdriver.mjs";
import { node, openShared, shownHas } from "./sharedMap.mjs";

const TAKEN_IN = "외부(Claude)에서 바뀐 내용을 반영했습니다";
const TRASHED = "'O' 맵을 휴지통으로 옮겼습니다";
/** How long the offer must stay at least: a message's own time (an offer stays longer still). */
const OFFER_MS = 5000;

const statusText = `return document.querySelector(".status-left")?.innerText ?? "";`;
const statusHas = (text) =>
  `return (document.querySelector(".status-left")?.innerText ?? "").includes(${JSON.stringify(text)});`;
const row = `document.querySelector('.map-row[data-map-id="O"]')`;
const menuItem = `[...document.querySelectorAll(".flyout-item")].find((i) => i.textContent.includes("휴지통으로 이동"))`;
const undoButton = `document.querySelector(".status-left .link-btn")`;

test("the 되돌리기 of a map moved to the trash stays while an agent's changes are taken in, and brings it back", async () => {
  const { editor, agent, add } = await openShared([node("처음", "c0")], {
    prepare: (sandbox) => writeMapFile(sandbox.dirs.docs, "O", { layout: "mindMap", root: node("O", "o") }),
  });
  const other = join(editor.dirs.docs, "O.bmap");
  const run = { running: true, acked: [] };
  try {
    // The agent adds topics to the open map, one a call, as fast as its replies come.
    run.done = (async () => {
      for (let i = 0; run.running; i++) {
        await add(`에이전트${i}`);
        run.acked.push(`에이전트${i}`);
      }
    })();
    await editor.waitFor(statusHas(TAKEN_IN), {
      timeout: 15000,
      message: "a change taken in, told",
    });
    clickThroughX(await centreOf(editor, row), 3);
    await editor.waitFor(`return !!${menuItem};`, { message: "the row's menu" });
    clickThroughX(await centreOf(editor, menuItem));
    await editor.waitFor(statusHas(TRASHED), {
      message: "the offer to undo",
    });
    const offered = Date.now();
    const ackedThen = run.acked.length;
    assert.ok(!existsSync(other), "O is in the trash");
    // The offer stays while the agent's changes go on being taken in.
    while (Date.now() - offered < OFFER_MS) {
      const shown = await editor.exec(statusText);
      assert.ok(
        shown.includes(TRASHED) && shown.includes("되돌리기"),
        `${Date.now() - offered} ms after the offer the status shows: ${shown}`,
      );
      await new Promise((r) => setTimeout(r, 100));
    }
    // Changes the agent made once the offer showed were taken in meanwhile.
    assert.ok(run.acked.length > ackedThen + 2, "the agent wrote meanwhile");
    await editor.waitFor(shownHas(run.acked[ackedThen + 1]), {
      timeout: 10000,
      message: "an agent's topic taken in",
    });
    // The offer still does what it says.
    clickThroughX(await centreOf(editor, undoButton));
    await until(() => existsSync(other), "O back from the trash", 15000);
  } finally {
    run.running = false;
    await run.done?.catch(() => undefined);
    await agent.close().catch(() => undefined);
    await editor.close();
  }
});
