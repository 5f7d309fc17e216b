// A topic the user deleted while an agent moved other topics into it: the topics the user's side
// still has or added stay, where the user has them; the agent's file goes to a version.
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
