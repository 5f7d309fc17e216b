// A topic the user deleted while an agent moved other topics into it: the topics the user's side
// still has or added stay, where the user has them; the agent's file goes to a version. And the
// other way round: a branch the user dragged out of one the agent deleted keeps what is under it.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { until } from "./webdriver.mjs";
import { fileTexts, holdSaves, mapPath, node, openShared, pageAdd, versionFiles } from "./sharedMap.mjs";

const CONFLICT = "같은 곳을 고친 외부 내용은 버전에 남겼습니다";

/** Each topic's text with its parent's, as "parent>child", of a stored or shown tree. */
function edges(root) {
  const out = [];
  const stack = [root];
  while (stack.length) {
    const n = stack.pop();
    for (const c of n.children ?? []) {
      out.push(`${n.data.text}>${c.data.text}`);
      stack.push(c);
    }
  }
  return out.sort();
}
const fileEdges = (editor) => edges(JSON.parse(readFileSync(mapPath(editor), "utf8")).mindMap.root);

const removeOnPage = (uid) =>
  `window.__mm.execCommand("REMOVE_NODE", [window.__mm.renderer.findNodeByUid(${JSON.stringify(uid)})]);`;
const addUnder = (uid, text) =>
  `window.__mm.execCommand("INSERT_CHILD_NODE", false, [window.__mm.renderer.findNodeByUid(${JSON.stringify(uid)})], { text: ${JSON.stringify(text)} });`;

for (const c of [
  {
    name: "the agent moves a topic into the one the user deleted",
    page: [removeOnPage("b2")],
    agent: [["move_node", { node_id: "b3", new_parent_id: "b2" }]],
    moved: "가지2>가지3",
    kept: ["공동>가지3"],
  },
  {
    name: "the agent renames a topic and moves it into the one the user deleted",
    page: [removeOnPage("b2")],
    agent: [
      ["update_node", { node_id: "b3", text: "에이전트글" }],
      ["move_node", { node_id: "b3", new_parent_id: "b2" }],
    ],
    moved: "가지2>에이전트글",
    kept: ["공동>에이전트글"],
  },
  {
    name: "the agent moves the branch the user added to into the one the user deleted",
    page: [addUnder("b1", "사용자새"), removeOnPage("b2")],
    agent: [["move_node", { node_id: "b1", new_parent_id: "b2" }]],
    moved: "가지2>가지1",
    kept: ["공동>가지1", "가지1>손자", "가지1>사용자새", "공동>가지3"],
  },
]) {
  test(`${c.name}: the topic stays where the user has it, the agent's file in a version`, async () => {
    const { editor, agent, call } = await openShared([
      node("가지1", "b1", [node("손자", "g1")]),
      node("가지2", "b2"),
      node("가지3", "b3"),
    ]);
    try {
      await editor.exec(pageAdd("먼저"));
      await until(() => fileTexts(editor).includes("먼저"), "the first save");
      await editor.settled();
      // Both within the autosave's wait.
      const release = await holdSaves(editor);
      for (const edit of c.page) await editor.exec(edit);
      for (const [tool, args] of c.agent) await call(tool, args);
      assert.ok(fileEdges(editor).includes(c.moved), "the agent's move is in the file");
      await release();
      await until(() => !fileTexts(editor).includes("가지2"), "the user's deletion saved", 15000);
      await editor.settled();
      const inFile = fileEdges(editor);
      for (const e of c.kept) assert.ok(inFile.includes(e), `${e} in the file: ${inFile}`);
      const shown = edges(await editor.exec(`return window.__mm.getData();`));
      assert.deepEqual(shown, inFile, "the window shows what the file holds");
      assert.ok(
        versionFiles(editor).some((v) => edges(JSON.parse(v).mindMap.root).includes(c.moved)),
        "the agent's file is in a version",
      );
      await editor.waitFor(`return document.body.innerText.includes(${JSON.stringify(CONFLICT)});`);
    } finally {
      await agent.close();
      await editor.close();
    }
  });
}

/** The centre of the drawn topic with the text, in the window's coordinates. */
const topicCentre = (editor, text) =>
  editor.exec(
    `const n = [...document.querySelectorAll(".mm-node")].find((n) => n.textContent.trim() === arguments[0]);
     const r = n.getBoundingClientRect();
     return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };`,
    text,
  );

test("a branch the user drags out of one the agent deletes keeps its topics, the agent's file in a version", async () => {
  const leaves = ["잎1", "잎2", "잎3"].map((t, i) => node(t, `l${i + 1}`));
  const { editor, agent, call } = await openShared([
    node("X가지", "x", [node("D가지", "d", leaves)]),
    node("Y가지", "y"),
  ]);
  try {
    await editor.settled();
    // The agent's delete comes after the drop and before the page saves it, however slow the machine.
    const release = await holdSaves(editor);
    const from = await topicCentre(editor, "D가지");
    const to = await topicCentre(editor, "Y가지");
    const steps = Array.from({ length: 12 }, (_, i) => ({
      type: "pointerMove",
      x: Math.round(from.x + ((to.x - from.x) * (i + 1)) / 12),
      y: Math.round(from.y + ((to.y - from.y) * (i + 1)) / 12),
      origin: "viewport",
      duration: 40,
    }));
    await editor.actions([
      {
        type: "pointer",
        id: "mouse",
        parameters: { pointerType: "mouse" },
        actions: [
          { type: "pointerMove", x: from.x, y: from.y, origin: "viewport" },
          { type: "pointerDown", button: 0 },
          ...steps,
          // The drop is decided where the pointer rests.
          { type: "pause", duration: 400 },
          { type: "pointerUp", button: 0 },
        ],
      },
    ]);
    await editor.waitFor(
      `return JSON.stringify(window.__mm.getData().children.map((c) => [c.data.uid, c.children.map((k) => k.data.uid)])) ===
        '[["x",[]],["y",["d"]]]';`,
      { message: "D가지 under Y가지 on the page" },
    );
    await call("delete_node", { node_id: "x" });
    assert.ok(!fileTexts(editor).includes("D가지"), "the agent's delete is in the file");
    await release();
    await until(() => fileTexts(editor).includes("D가지"), "the user's move saved", 15000);
    await editor.settled();
    const inFile = fileEdges(editor);
    assert.deepEqual(inFile, ["D가지>잎1", "D가지>잎2", "D가지>잎3", "Y가지>D가지", "공동>Y가지"]);
    const shown = edges(await editor.exec(`return window.__mm.getData();`));
    assert.deepEqual(shown, inFile, "the window shows what the file holds");
    assert.ok(
      versionFiles(editor).some((v) => !v.includes("X가지") && !v.includes("D가지")),
      "the agent's file is in a version",
    );
    await editor.waitFor(`return document.body.innerText.includes(${JSON.stringify(CONFLICT)});`);
  } finally {
    await agent.close();
    await editor.close();
  }
});
