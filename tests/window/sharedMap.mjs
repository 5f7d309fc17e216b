// The open map shared by the user in the window and an agent through the real `brellowmarsh mcp`:
// the editor opened on it, the agent connected, and readers of the file and its versions.
import assert from "node:assert/strict";
import { existsSync, readFileSync, readdirSync, statSync } from "node:fs";
import { join } from "node:path";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";
import { editorBinary, keys, makeSandbox, startEditor, until, writeMapFile } from "./webdriver.mjs";

export const ID = "공동";
export const mapPath = (editor) => join(editor.dirs.docs, `${ID}.bmap`);

/** Every node of a stored document. */
export function nodesOf(text) {
  const out = [];
  const stack = [JSON.parse(text).mindMap.root];
  while (stack.length) {
    const n = stack.pop();
    out.push(n);
    stack.push(...(n.children ?? []));
  }
  return out;
}
/** Every node text of a stored document. */
export const textsOf = (text) => nodesOf(text).map((n) => n.data.text);
export const fileTexts = (editor) => textsOf(readFileSync(mapPath(editor), "utf8"));
export const fileMap = (editor) => JSON.parse(readFileSync(mapPath(editor), "utf8")).mindMap;
/** The kept versions of the map, as stored documents' text. */
export function versionFiles(editor) {
  const dir = join(editor.dirs.docs, ".버전", ID);
  if (!existsSync(dir)) return [];
  return readdirSync(dir)
    .filter((f) => f.endsWith(".bmap"))
    .map((f) => readFileSync(join(dir, f), "utf8"));
}
/** The texts of every kept version of the map. */
export const versionTexts = (editor) => versionFiles(editor).flatMap(textsOf);

/** A node of a map as written to a file. */
export const node = (text, uid, children = []) => ({ data: { text, uid }, children });

/**
 * The editor opened on the map (its root's children `children`, "처음" unless given), with an agent
 * connected through the real MCP server; `add` has the agent add a topic under the root. `prepare`
 * may change the sandbox before the editor starts.
 */
export async function openShared(children = [node("처음", "c0")], { prepare } = {}) {
  const sandbox = makeSandbox();
  prepare?.(sandbox);
  const root = { data: { text: ID, uid: "root" }, children };
  writeMapFile(sandbox.dirs.docs, ID, { layout: "mindMap", root }, { title: ID });
  const editor = await startEditor({ args: ["--open", join(sandbox.dirs.docs, `${ID}.bmap`)], sandbox });
  await editor.settled();
  // The watcher's first pass only learns the folder: outside writes come after it.
  await until(() => Date.now() - statSync(mapPath(editor)).mtimeMs > 1500, "a quiet folder");
  const transport = new StdioClientTransport({ command: editorBinary, args: ["mcp"], env: editor.env });
  const agent = new Client({ name: "brellowmarsh-window-tests", version: "1.0.0" });
  await agent.connect(transport);
  /** Calls an agent's tool on the map and answers its reply, which must be no error. */
  const call = async (name, args) => {
    const reply = await agent.callTool({ name, arguments: { map_id: ID, ...args } });
    assert.ok(!reply.isError, JSON.stringify(reply));
    return reply;
  };
  const add = (text) => call("add_nodes", { texts: [text] });
  return { editor, agent, add, call };
}

// The page's edit, as the keyboard's Tab does it: a child of the root.
export const pageAdd = (text) =>
  `window.__mm.execCommand("INSERT_CHILD_NODE", false, [window.__mm.renderer.root], { text: ${JSON.stringify(text)} });`;
export const shownHas = (text) =>
  `return JSON.stringify(window.__mm.getData()).includes(${JSON.stringify(JSON.stringify(text))});`;

/**
 * Holds the page's map operations (its autosave among them) until the answered release: what the
 * test does meanwhile happens "before the autosave", however slow the machine.
 */
export async function holdSaves(editor) {
  await editor.exec(`return new Promise((started) => {
      void window.__bmDocs.whileIdle(() => new Promise((release) => {
        window.__releaseSaves = release;
        started();
      }));
    });`);
  return () => editor.exec(`window.__releaseSaves();`);
}

/**
 * Adds a child of the central topic `root` as a user does: Tab, the text, then Enter unless `enter`
 * is false (its text box stays open).
 */
export async function addTopic(editor, root, text, enter = true) {
  await editor.exec(`const r = window.__mm.renderer; const n = r.findNodeByUid(${JSON.stringify(root)});
    r.clearActiveNodeList(); r.addNodeToActiveList(n); r.emitNodeActiveEvent(n);`);
  await editor.waitFor(`return !window.__mm.textEdit.isShowTextEdit() && window.__mm.textEdit.isStandingBy()
    && document.activeElement?.hasAttribute("data-key-sink");`);
  await editor.press(keys.tab);
  await editor.waitFor(`return window.__mm.textEdit.isShowTextEdit();`, {
    message: "the new topic's text box",
  });
  await editor.press(text);
  await editor.waitFor(`return window.__mm.textEdit.getEditText() === ${JSON.stringify(text)};`, {
    message: `${text} typed`,
  });
  if (!enter) return;
  await editor.press(keys.enter);
  await editor.waitFor(
    `return JSON.stringify(window.__mm.getData()).includes(${JSON.stringify(`"${text}"`)});`,
  );
}
