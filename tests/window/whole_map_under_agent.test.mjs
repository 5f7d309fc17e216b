// The user renames or deletes the open map from the list while an agent adds topics to it as fast
// as its replies come: every topic the agent was told it added is in the one map afterwards, and
// the old id never comes back as a second map.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { centreOf, keys, pointAt, until } from "./webdriver.mjs";
import { ID, node, openShared, textsOf } from "./sharedMap.mjs";

const NOT_FOUND = "문서를 찾을 수 없습니다";

// Enough topics that the agent's save of the map takes a while under its lock.
const topics = () => Array.from({ length: 1000 }, (_, i) => node(`주제${i}`, `n${i}`));

const mapsIn = (docs) =>
  readdirSync(docs)
    .filter((f) => f.endsWith(".bmap"))
    .map((f) => f.slice(0, -".bmap".length))
    .sort();
const trashIn = (docs) => (existsSync(join(docs, ".휴지통")) ? readdirSync(join(docs, ".휴지통")) : []);
const moveToTrash = `[...document.querySelectorAll(".flyout-item")].find((i) => i.textContent.includes("휴지통으로 이동"))`;
const undo = `[...document.querySelectorAll(".status-left button")].find((b) => b.textContent.includes("되돌리기"))`;
const listedIds = `JSON.stringify([...new Set([...document.querySelectorAll(".map-row")].map((r) => r.dataset.mapId))].sort())`;

/** Whether the check comes true within the time; for a state whose absence the assertions then tell. */
async function soon(check, timeout) {
  try {
    await until(check, "", timeout);
    return true;
  } catch {
    return false;
  }
}

/**
 * The agent adds one topic after another; on "not found" it lists the maps and goes on with the
 * first one listed (or the same id when there is none). Counts its acknowledged topics per map.
 */
function agentLoop(agent) {
  const acked = [];
  const onMap = new Map();
  let notFound = 0;
  let running = true;
  let failure = null;
  let id = ID;
  const done = (async () => {
    for (let i = 0; running; i++) {
      const text = `에이전트${i}`;
      const reply = await agent.callTool({ name: "add_nodes", arguments: { map_id: id, texts: [text] } });
      const said = reply.content?.[0]?.text ?? "";
      if (!reply.isError) {
        acked.push(text);
        onMap.set(id, (onMap.get(id) ?? 0) + 1);
        continue;
      }
      if (!said.includes(NOT_FOUND)) {
        failure = said;
        return;
      }
      notFound++;
      const list = await agent.callTool({ name: "list_maps", arguments: {} });
      const first = /^- id: (.*?) \| /m.exec(list.content?.[0]?.text ?? "");
      if (first) id = first[1];
    }
  })();
  return {
    acked: () => acked.length,
    on: (mapId) => onMap.get(mapId) ?? 0,
    /** Counts the writes to each map from now on. */
    restart: () => onMap.clear(),
    notFound: () => notFound,
    async stop() {
      running = false;
      await done;
      assert.equal(failure, null, "the agent got an error other than not found");
      return acked;
    },
  };
}

function assertEveryAckedIn(acked, file) {
  const texts = new Set(textsOf(readFileSync(file, "utf8")));
  const lost = acked.filter((t) => !texts.has(t));
  assert.deepEqual(lost, [], `${lost.length} of ${acked.length} acknowledged topics are not in ${file}`);
}

test("renaming the open map from the list while an agent writes: every acknowledged topic is in the renamed map", async () => {
  const { editor, agent } = await openShared(topics());
  const docs = editor.dirs.docs;
  const run = agentLoop(agent);
  try {
    await until(() => run.acked() >= 5, "the agent writing");
    await editor.exec(`document.querySelector('.map-row[data-map-id="${ID}"]').focus();`);
    await editor.press("\uE032"); // F2
    await editor.waitFor(`return document.activeElement?.classList.contains("nav-rename");`);
    await editor.exec(`document.activeElement.value = "회의2";`);
    await editor.press(keys.enter);
    await until(() => existsSync(join(docs, "회의2.bmap")), "the renamed file");
    const movedOn = await soon(() => run.on("회의2") >= 5, 15_000);
    const acked = await run.stop();
    await editor.settled();
    assert.deepEqual(mapsIn(docs), ["회의2"]);
    assert.ok(movedOn, "the agent's writes reach the renamed map");
    assertEveryAckedIn(acked, join(docs, "회의2.bmap"));
    await editor.waitFor(`return ${listedIds} === '["회의2"]';`, {
      message: "the list shows the renamed map alone",
    });
  } finally {
    await run.stop().catch(() => undefined);
    await agent.close();
    await editor.close();
  }
});

test("deleting the open map while an agent writes, then 되돌리기: the one map comes back with every acknowledged topic", async () => {
  const { editor, agent } = await openShared(topics());
  const docs = editor.dirs.docs;
  const mapFile = join(docs, `${ID}.bmap`);
  const run = agentLoop(agent);
  try {
    // A few rounds: an agent's write holding the lock at the very moment of the deletion is a
    // matter of timing.
    for (let round = 1; round <= 3; round++) {
      await until(() => run.on(ID) >= 5, `round ${round}: the agent writing`);
      await editor.waitFor(`return !!document.querySelector('.map-row[data-map-id="${ID}"]');`);
      await pointAt(
        editor,
        await centreOf(editor, `document.querySelector('.map-row[data-map-id="${ID}"]')`),
        2,
      );
      await editor.waitFor(`return !!${moveToTrash};`);
      await pointAt(editor, await centreOf(editor, moveToTrash));
      await until(() => trashIn(docs).length === 1, `round ${round}: the map in the trash`);
      // Once the map is in the trash, the agent is answered "not found" and makes no map anew.
      // Soon enough for the message's 되돌리기, which stays 8 s.
      const answered = run.notFound();
      const refused = await soon(() => run.notFound() >= answered + 3, 3000);
      assert.deepEqual(
        mapsIn(docs),
        [],
        `round ${round}: no map in the folder while the deleted one is in the trash`,
      );
      assert.ok(refused, `round ${round}: the agent's writes to the deleted map are answered not found`);
      await editor.waitFor(`return !!${undo};`, { timeout: 8000, message: "the message's 되돌리기" });
      await pointAt(editor, await centreOf(editor, undo));
      await until(
        () => existsSync(mapFile) && trashIn(docs).length === 0,
        `round ${round}: the map restored`,
      );
      await editor.waitFor(`return window.__bmDocs.snapshot.openMap?.id === ${JSON.stringify(ID)};`);
      run.restart();
    }
    await until(() => run.on(ID) >= 5, "the agent writing to the restored map");
    const acked = await run.stop();
    await editor.settled();
    assert.deepEqual(mapsIn(docs), [ID]);
    assertEveryAckedIn(acked, mapFile);
    await editor.waitFor(`return ${listedIds} === '["${ID}"]';`, {
      message: "the list shows the one map",
    });
  } finally {
    await run.stop().catch(() => undefined);
    await agent.close();
    await editor.close();
  }
});
