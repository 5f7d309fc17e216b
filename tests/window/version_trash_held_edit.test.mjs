// An edit the map's file does not hold (the file made immutable, or agents writing it without pause):
// 파일 › 버전 기록 › 지금 버전 남기기 keeps it as the window shows it, and 파일 › 휴지통 › 되살리기 hands
// it back to the map brought back, whose history it stays in, under whatever name the map gets. The
// version stays that map's, never another's of the same name: through a new map of the name, its saves
// and versions, a restart and a full disk; and two maps of one name in the trash each get their own.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { join } from "node:path";
import {
  centreOf,
  clickThroughX,
  keys,
  makeSandbox,
  rowMenu,
  startEditor,
  until,
  writeMapFile,
} from "./webdriver.mjs";
import { addTopic, node, openShared, textsOf, ID as SHARED } from "./sharedMap.mjs";
import {
  button,
  clickWhenShown,
  fillDiskWhole,
  flood,
  heldBackThenFull,
  holds,
  openSharedOnSmallDisk,
  trashedVersionsOf,
  versionsOf,
} from "./heldEdits.mjs";

const HELD_BACK = "에이전트가 이 맵을 계속 바꾸고 있어 아직 저장하지 못했습니다";
const KEPT = "지금 상태를 버전으로 남겼습니다";
const isRoot = process.getuid?.() === 0;

const saveState = (text) =>
  `return document.querySelector(".save-state")?.textContent.includes(${JSON.stringify(text)});`;

/** Every text the status line shows from now on, in `window.__said`. */
const watchSaid = `window.__said = [];
  new MutationObserver(() => {
    const t = document.querySelector(".status-left .status-text")?.textContent;
    if (t && !window.__said.includes(t)) window.__said.push(t);
  }).observe(document.body, { childList: true, subtree: true, characterData: true });`;
/** 파일, then the ribbon's button `label`: by real clicks. */
async function fileTab(editor, label) {
  await clickWhenShown(editor, `document.querySelector(".rb-tab[data-tab='file']")`, "the 파일 tab");
  await clickWhenShown(editor, button(".rb-btn", label), `파일 › ${label}`);
}
/** 지금 버전 남기기 in 파일 › 버전 기록; answers the versions it added. */
async function keepVersionNow(editor, id) {
  const before = new Set(versionsOf(editor.dirs.docs, id).keys());
  await editor.exec(watchSaid);
  await fileTab(editor, "버전 기록");
  await clickWhenShown(editor, button(".modal-foot button", "지금 버전 남기기"), "지금 버전 남기기");
  // The status line also shows the selection and the agents' changes taken in: the dialog's own
  // message is the one of keeping, or of failing to.
  const reply = `return window.__said.find((t) => t === ${JSON.stringify(KEPT)} || t.startsWith("버전을 남기지 못했습니다"));`;
  assert.equal(await editor.waitFor(reply, { timeout: 15000, message: "the dialog's message" }), KEPT);
  return [...versionsOf(editor.dirs.docs, id)].filter(([f]) => !before.has(f)).map(([, text]) => text);
}

test(
  "지금 버전 남기기 while the map's file cannot be written keeps the edit the window shows",
  { skip: !isRoot && "making a file immutable needs root" },
  async () => {
    const sandbox = makeSandbox();
    const path = writeMapFile(sandbox.dirs.docs, "메모", {
      layout: "mindMap",
      root: node("메모", "r", [node("안건", "c1")]),
    });
    const editor = await startEditor({ args: ["--open", path], sandbox });
    try {
      await editor.settled();
      execFileSync("chattr", ["+i", path]);
      await addTopic(editor, "r", "U1");
      await editor.waitFor(saveState("저장 실패"), { timeout: 15000 });
      const added = await keepVersionNow(editor, "메모");
      assert.equal(added.length, 1, "one version kept");
      assert.deepEqual(textsOf(added[0]).sort(), ["메모", "안건", "U1"].sort());
      assert.ok(!holds(readFileSync(path, "utf8"), "U1"), "the file itself is as it was");
    } finally {
      execFileSync("chattr", ["-i", path]);
      await editor.close();
    }
  },
);

/** Every line of the page that mentions the agents, as it shows. */
const watchAgentLines = `window.__told = [];
  new MutationObserver(() => {
    for (const line of document.body.innerText.split("\\n"))
      if (line.includes("에이전트가") && !window.__told.includes(line)) window.__told.push(line);
  }).observe(document.body, { childList: true, subtree: true, characterData: true });`;
const told = (text) => `return window.__told.some((t) => t.includes(${JSON.stringify(text)}));`;

test("지금 버전 남기기 while agents hold back the save keeps the edit the window shows", async (t) => {
  const { editor, agent } = await openShared();
  let run = null;
  try {
    await editor.exec(watchAgentLines);
    run = await flood(editor, agent, () => SHARED, 4);
    await addTopic(editor, "root", "U1");
    await editor.waitFor(told(HELD_BACK), { timeout: 30000 });
    const added = await keepVersionNow(editor, SHARED);
    // A loaded machine's agents may be too slow to hold back the save's next try: U1 is then in the
    // file already, and the version holds it as a copy, which is not the case this test is for.
    if (holds(readFileSync(join(editor.dirs.docs, `${SHARED}.bmap`), "utf8"), "U1"))
      t.diagnostic("U1 reached the file before the version was kept: not held back");
    assert.ok(
      added.some((text) => holds(text, "U1")),
      `a version kept now holds U1 (${added.length} added)`,
    );
  } finally {
    await run?.stop();
    await agent.close();
    await editor.close();
  }
});

test(
  "되살리기 in the trash dialog hands the held-back edit to the map brought back, under its new name, in its own history",
  { skip: !isRoot && "mounting a small file system needs root" },
  async () => {
    const { editor, agent, docs, filler, unmount } = await openSharedOnSmallDisk("4m");
    const again = `${SHARED} (2)`;
    let target = SHARED;
    let run = null;
    try {
      await editor.exec(watchAgentLines);
      run = await flood(editor, agent, () => target, 4);
      // No try writes U1 into the file from now on, so the map goes to the trash with U1 in its held
      // version only.
      await heldBackThenFull(editor, docs, filler, "U1");
      await editor.waitFor(told(HELD_BACK), { timeout: 30000 });
      assert.ok(!holds(readFileSync(join(docs, `${SHARED}.bmap`), "utf8"), "U1"), "U1 held back");
      clickThroughX(await centreOf(editor, `document.querySelector('.map-row[data-map-id="다른"]')`));
      await editor.waitFor(`return window.__bmDocs.snapshot.openMap?.id === "다른";`, { timeout: 20000 });
      await rowMenu(editor, SHARED, "휴지통으로 이동");
      await until(() => !existsSync(join(docs, `${SHARED}.bmap`)), "the map moved to the trash");
      const trashed = readdirSync(join(docs, ".휴지통")).filter((f) => f.endsWith(".bmap"));
      assert.equal(trashed.length, 1);
      assert.ok(!holds(readFileSync(join(docs, ".휴지통", trashed[0]), "utf8"), "U1"), "U1 not in the file");
      assert.ok(
        [...trashedVersionsOf(docs, SHARED).values()].some((t) => holds(t, "U1")),
        "U1 in a version, gone to the trash with the map",
      );
      assert.ok(
        ![...versionsOf(docs, SHARED).values()].some((t) => holds(t, "U1")),
        "none left under the id",
      );

      // Room again, and a new, unrelated map of the same name made by an agent meanwhile.
      rmSync(filler);
      const made = await agent.callTool({ name: "create_map", arguments: { title: SHARED } });
      assert.ok(!made.isError, JSON.stringify(made));
      await until(() => existsSync(join(docs, `${SHARED}.bmap`)), "the new map");

      await editor.exec(watchSaid);
      await fileTab(editor, "휴지통");
      await clickWhenShown(editor, button(".list-row button", "되살리기"), "the entry's 되살리기");
      await editor.waitFor(`return window.__bmDocs.snapshot.openMap?.id === ${JSON.stringify(again)};`, {
        timeout: 20000,
        message: "the map brought back and open",
      });
      await editor.waitFor(`return JSON.stringify(window.__mm.getData()).includes('"U1"');`, {
        timeout: 15000,
        message: "U1 on screen",
      });
      assert.ok((await editor.exec(`return window.__said;`)).includes("맵을 되살렸습니다"));
      // The agents now write the map brought back for a while, then pause: U1 reaches its file.
      target = again;
      const back = run.writes;
      await until(() => run.writes > back + 50, "the agents writing the map brought back");
      await run.stop();
      const path = join(docs, `${again}.bmap`);
      await until(() => holds(readFileSync(path, "utf8"), "U1"), "U1 saved into the map brought back", 45000);
      await editor.waitFor(saveState("저장됨"), { timeout: 15000 });
      // The version holding U1 is the map's own; the new map's history has none of it.
      assert.ok(
        [...versionsOf(docs, again).values()].some((t) => holds(t, "U1")),
        "U1 in its own history",
      );
      assert.ok(![...versionsOf(docs, SHARED).values()].some((t) => holds(t, "U1")), "none in the new map's");
      assert.ok(!holds(readFileSync(join(docs, `${SHARED}.bmap`), "utf8"), "U1"), "nor in its file");
    } finally {
      await run?.stop();
      await agent.close();
      await editor.close({ keep: true });
      unmount();
    }
  },
);

/** The held marks of map `id`'s versions, by name. */
function marksOf(docs, id) {
  const dir = join(docs, ".버전", id);
  return existsSync(dir) ? readdirSync(dir).filter((n) => n.startsWith(".held")) : [];
}
/** Whether the version that map `id`'s own held mark names holds `text` (false without one). */
function heldHolds(docs, id, text) {
  const dir = join(docs, ".버전", id);
  if (!existsSync(join(dir, ".held"))) return false;
  const file = join(dir, `${readFileSync(join(dir, ".held"), "utf8").trim()}.bmap`);
  return existsSync(file) && holds(readFileSync(file, "utf8"), text);
}
/** Closes the dialog shown, as Escape does. */
async function closeDialog(editor) {
  await editor.press(keys.escape);
  await editor.waitFor(`return !document.querySelector(".modal-backdrop");`, {
    message: "the dialog closed",
  });
}
/** Opens the map `id` by a click on its row of the map list. */
async function openRow(editor, id) {
  clickThroughX(
    await centreOf(editor, `document.querySelector('.map-row[data-map-id=${JSON.stringify(id)}]')`),
  );
  await editor.waitFor(`return window.__bmDocs.snapshot.openMap?.id === ${JSON.stringify(id)};`, {
    timeout: 20000,
    message: `${id} open`,
  });
  await editor.settled();
}
/** 휴지통 › 되살리기 on the entry `nth` of the list (newest first); waits for the map it brings back. */
async function restoreEntry(editor, nth, id) {
  await fileTab(editor, "휴지통");
  await clickWhenShown(
    editor,
    `document.querySelectorAll(".list-row")[${nth}]?.querySelector("button")`,
    `the ${nth}th entry's 되살리기`,
  );
  await editor.waitFor(`return window.__bmDocs.snapshot.openMap?.id === ${JSON.stringify(id)};`, {
    timeout: 20000,
    message: `the map brought back as ${id}`,
  });
}
/** What 파일 › 버전 기록 of the open map shows of its versions, each previewed in turn, as their texts. */
async function historyShown(editor) {
  await fileTab(editor, "버전 기록");
  const items = `document.querySelectorAll(".ver-item")`;
  await editor.waitFor(
    `const list = document.querySelector(".ver-list"); return !!list && !list.textContent.includes("불러오는 중");`,
    { message: "the versions listed" },
  );
  const count = await editor.exec(`return ${items}.length;`);
  const shown = [];
  for (let i = 0; i < count; i++) {
    clickThroughX(await centreOf(editor, `${items}[${i}]`));
    shown.push(
      await editor.waitFor(
        `return ${items}[${i}].classList.contains("on") && document.querySelector(".ver-preview .outline-tree")?.innerText;`,
        {
          message: `version ${i} previewed`,
        },
      ),
    );
  }
  const empty =
    count === 0 ? await editor.exec(`return document.querySelector(".ver-list").textContent;`) : null;
  await closeDialog(editor);
  return { shown, empty };
}

/**
 * Map 공동 goes to the trash while agents hold back the user's U1, which is then in its held version
 * only (the disk filled before the save's next try, so no try writes U1 into the file meanwhile).
 * Answers the running editor and the agents' run.
 */
async function trashWithHeldEdit(size = "8m", inodes = null) {
  const opened = await openSharedOnSmallDisk(size, inodes);
  const { editor, agent, docs, filler, unmount } = opened;
  let run = null;
  try {
    await editor.exec(watchAgentLines);
    run = await flood(editor, agent, () => SHARED, 4);
    await heldBackThenFull(editor, docs, filler, "U1");
    await editor.waitFor(told(HELD_BACK), { timeout: 30000 });
    assert.ok(!holds(readFileSync(join(docs, `${SHARED}.bmap`), "utf8"), "U1"), "U1 held back");
    await until(() => heldHolds(docs, SHARED, "U1"), "U1 in the map's held version");
    await openRow(editor, "다른");
    await rowMenu(editor, SHARED, "휴지통으로 이동");
    await until(() => !existsSync(join(docs, `${SHARED}.bmap`)), "the map moved to the trash");
    await run.stop();
    const trashed = readdirSync(join(docs, ".휴지통")).filter((f) => f.endsWith(".bmap"));
    assert.equal(trashed.length, 1);
    assert.ok(!holds(readFileSync(join(docs, ".휴지통", trashed[0]), "utf8"), "U1"), "U1 not in the file");
  } catch (e) {
    await run?.stop();
    await agent.close();
    await editor.close({ keep: true });
    unmount();
    throw e;
  }
  return opened;
}

/** The versions of `id` that hold `text`. */
const holding = (docs, id, text) => [...versionsOf(docs, id).values()].filter((t) => holds(t, text));

test(
  "a held edit of a map in the trash outlives a new map of its name, its save, 50 versions kept and a restart: 되살리기 brings it back held",
  { skip: !isRoot && "mounting a small file system needs root" },
  async () => {
    const trashed = await trashWithHeldEdit();
    const { agent, docs, filler, sandbox, unmount } = trashed;
    let editor = trashed.editor;
    const again = `${SHARED} (2)`;
    try {
      rmSync(filler);
      await editor.close({ keep: true });
      editor = await startEditor({ sandbox });
      await editor.settled();

      // A new map of the same name; the user adds U2, it is saved, then keeps 50 versions of it.
      const made = await agent.callTool({ name: "create_map", arguments: { title: SHARED } });
      assert.ok(!made.isError, JSON.stringify(made));
      await editor.waitFor(
        `return !!document.querySelector('.map-row[data-map-id=${JSON.stringify(SHARED)}]');`,
        {
          timeout: 20000,
          message: "the new map listed",
        },
      );
      await openRow(editor, SHARED);
      const root = await editor.exec(`return window.__mm.getData().data.uid;`);
      await addTopic(editor, root, "U2");
      await until(() => holds(readFileSync(join(docs, `${SHARED}.bmap`), "utf8"), "U2"), "U2 saved");
      await editor.waitFor(saveState("저장됨"), { timeout: 15000 });
      await fileTab(editor, "버전 기록");
      const keep = button(".modal-foot button", "지금 버전 남기기");
      const newest = () => Math.max(...[...versionsOf(docs, SHARED).keys()].map((f) => parseInt(f, 10)));
      for (let i = 0; i < 50; i++) {
        const before = newest();
        await clickWhenShown(editor, keep, "지금 버전 남기기");
        await until(() => newest() !== before, `version ${i + 1} kept`);
      }
      await closeDialog(editor);
      assert.ok(holding(docs, SHARED, "U2").length >= 50, "50 versions of the new map");

      await restoreEntry(editor, 0, again);
      assert.ok(heldHolds(docs, again, "U1"), "U1 in the held version of the map brought back");
      assert.deepEqual(marksOf(docs, again), [".held"]);
      assert.deepEqual(marksOf(docs, SHARED), [], "no mark left with the new map");
      assert.equal(holding(docs, SHARED, "U1").length, 0, "nor its version");
      assert.ok(
        !holds(readFileSync(join(docs, `${SHARED}.bmap`), "utf8"), "U1"),
        "nor in the new map's file",
      );
    } finally {
      await agent.close();
      await editor.close({ keep: true });
      unmount();
    }
  },
);

test(
  "되살리기 on a disk full in blocks and files brings the held edit's version back with its mark, under the map's new name",
  { skip: !isRoot && "mounting a small file system needs root" },
  async () => {
    const { editor, agent, docs, filler, unmount } = await trashWithHeldEdit("8m", 400);
    // Full in blocks and in files, as a full disk refuses a new folder.
    const empties = join(docs, "빈 파일");
    const again = `${SHARED} (2)`;
    try {
      // Room for a new map of the same name, made by an agent; then the disk is full again.
      rmSync(filler);
      const made = await agent.callTool({ name: "create_map", arguments: { title: SHARED } });
      assert.ok(!made.isError, JSON.stringify(made));
      fillDiskWhole(filler, empties);
      await restoreEntry(editor, 0, again);
      assert.ok(heldHolds(docs, again, "U1"), "U1 in the held version of the map brought back");
      assert.deepEqual(marksOf(docs, again), [".held"]);
      assert.deepEqual(marksOf(docs, SHARED), [], "no mark left behind, naming a version that went");
      // Room again: the window still has U1, and saves it into the map brought back.
      rmSync(filler);
      rmSync(empties, { recursive: true });
      await until(() => holds(readFileSync(join(docs, `${again}.bmap`), "utf8"), "U1"), "U1 saved", 45000);
    } finally {
      await agent.close();
      await editor.close({ keep: true });
      unmount();
    }
  },
);

// A disk that refuses a new folder, as a full ext4 does: full in blocks and in files.
test(
  "되살리기 on a disk full in blocks and files gives the map brought back its history, and the new map of its name none of it, then and after a restart",
  { skip: !isRoot && "mounting a small file system needs root" },
  async () => {
    const opened = await openSharedOnSmallDisk("8m", 400);
    const { agent, docs, filler, sandbox, unmount } = opened;
    let editor = opened.editor;
    const again = `${SHARED} (2)`;
    const empties = join(docs, "빈 파일");
    try {
      // 공동 with U1 kept in a version, then to the trash.
      await addTopic(editor, "root", "U1");
      await editor.waitFor(saveState("저장됨"), { timeout: 15000 });
      assert.ok(
        (await keepVersionNow(editor, SHARED)).some((t) => holds(t, "U1")),
        "a version of U1 kept",
      );
      await closeDialog(editor);
      await openRow(editor, "다른");
      await rowMenu(editor, SHARED, "휴지통으로 이동");
      await until(() => !existsSync(join(docs, `${SHARED}.bmap`)), "the map moved to the trash");
      // A new map of the name, made by an agent; the user adds U2 and keeps a version of it.
      const made = await agent.callTool({ name: "create_map", arguments: { title: SHARED } });
      assert.ok(!made.isError, JSON.stringify(made));
      await editor.waitFor(
        `return !!document.querySelector('.map-row[data-map-id=${JSON.stringify(SHARED)}]');`,
        { timeout: 20000, message: "the new map listed" },
      );
      await openRow(editor, SHARED);
      const root = await editor.exec(`return window.__mm.getData().data.uid;`);
      await addTopic(editor, root, "U2");
      await editor.waitFor(saveState("저장됨"), { timeout: 15000 });
      assert.ok(
        (await keepVersionNow(editor, SHARED)).some((t) => holds(t, "U2")),
        "a version of U2 kept",
      );
      await closeDialog(editor);

      fillDiskWhole(filler, empties);
      await restoreEntry(editor, 0, again);
      const histories = async () => {
        const back = await historyShown(editor);
        await openRow(editor, SHARED);
        const other = await historyShown(editor);
        await openRow(editor, again);
        return { back: back.shown, other: other.shown };
      };
      const check = ({ back, other }, when) => {
        assert.ok(
          back.some((t) => t.includes("U1")),
          `${when}: U1 in ${again}'s history ${JSON.stringify(back)}`,
        );
        assert.ok(!back.some((t) => t.includes("U2")), `${when}: U2 not in ${again}'s history`);
        assert.ok(!other.some((t) => t.includes("U1")), `${when}: U1 not in the new map's history`);
      };
      check(await histories(), "the disk full");
      rmSync(filler);
      rmSync(empties, { recursive: true });
      check(await histories(), "room again");
      await editor.close({ keep: true });
      editor = await startEditor({ sandbox });
      await editor.settled();
      await openRow(editor, again);
      check(await histories(), "after a restart");
    } finally {
      await agent.close();
      await editor.close({ keep: true });
      unmount();
    }
  },
);

test("two maps of one name in the trash, the older brought back first: each gets its own versions back, the other still in the trash or not", async () => {
  const { editor, agent } = await openShared(undefined, {
    prepare: (made) =>
      writeMapFile(made.dirs.docs, "다른", {
        layout: "mindMap",
        root: node("다른", "o", [node("가지", "o1")]),
      }),
  });
  const docs = editor.dirs.docs;
  const again = `${SHARED} (2)`;
  try {
    for (const text of ["U1", "U2"]) {
      if (text === "U2") {
        // A new map of the same name, made by an agent.
        const made = await agent.callTool({ name: "create_map", arguments: { title: SHARED } });
        assert.ok(!made.isError, JSON.stringify(made));
        const row = `document.querySelector('.map-row[data-map-id=${JSON.stringify(SHARED)}]')`;
        await editor.waitFor(`return !!${row};`, { timeout: 20000, message: "the new map listed" });
        await openRow(editor, SHARED);
      }
      const root = await editor.exec(`return window.__mm.getData().data.uid;`);
      await addTopic(editor, root, text);
      await editor.waitFor(saveState("저장됨"), { timeout: 15000 });
      const added = await keepVersionNow(editor, SHARED);
      assert.ok(
        added.some((t) => holds(t, text)),
        `a version of ${text} kept`,
      );
      await closeDialog(editor);
      await openRow(editor, "다른");
      await rowMenu(editor, SHARED, "휴지통으로 이동");
      await until(() => !existsSync(join(docs, `${SHARED}.bmap`)), "the map moved to the trash");
    }
    // The older entry (the second listed) first: it is back as 공동, then the newer as 공동 (2).
    await restoreEntry(editor, 1, SHARED);
    // The newer map, still in the trash, keeps its versions under the id for its own restore.
    const meanwhile = await historyShown(editor);
    assert.ok(
      meanwhile.shown.some((t) => t.includes("U1")),
      JSON.stringify(meanwhile),
    );
    assert.ok(!meanwhile.shown.some((t) => t.includes("U2")), JSON.stringify(meanwhile));
    await restoreEntry(editor, 0, again);
    const restored = await historyShown(editor);
    assert.ok(
      restored.shown.some((t) => t.includes("U2")),
      JSON.stringify(restored),
    );
    assert.ok(!restored.shown.some((t) => t.includes("U1")), JSON.stringify(restored));
    await openRow(editor, SHARED);
    const older = await historyShown(editor);
    assert.ok(
      older.shown.some((t) => t.includes("U1")),
      JSON.stringify(older),
    );
    assert.ok(!older.shown.some((t) => t.includes("U2")), JSON.stringify(older));
  } finally {
    await agent.close();
    await editor.close();
  }
});
