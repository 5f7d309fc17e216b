// The user's operations on the open map while an agent writes it, in the real window: per build
// (`--variant name=binary`), launches of the editor under Xvfb on a map of `--topics` topics, an agent
// adding a topic to it through that build's `brellowmarsh mcp` as fast as replies come, and the
// user's edit held back by it. Then, by real clicks through the X server, as a user: 사본 만들기 from
// the map's row, 이름 바꾸기 from it, and 파일 › 새 맵, each timed from its last click (or the Enter of
// the new name) until the window shows it: the copy's row, the renamed row with the open map under
// its new id, the new map open. Builds are interleaved launch by launch. Not a test.
//
//   xvfb-run -a -s "-screen 0 1280x800x24" node bench/window_open_map_ops.mjs [--runs 5]
//     [--topics 1500] --variant before=path/to/brellowmarsh --variant after=build/brellowmarsh
import { parseArgs } from "node:util";
import { statSync } from "node:fs";
import { join } from "node:path";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";
import {
  centreOf,
  clickThroughX,
  keys,
  makeSandbox,
  rowMenu,
  startEditor,
  until,
  writeMapFile,
} from "../tests/window/webdriver.mjs";

const { values } = parseArgs({
  options: {
    runs: { type: "string", default: "5" },
    topics: { type: "string", default: "1500" },
    variant: { type: "string", multiple: true, default: [] },
  },
});
const variants = values.variant.map((v) => {
  const at = v.indexOf("=");
  return { name: v.slice(0, at), binary: v.slice(at + 1) };
});
if (variants.length === 0) throw new Error("give at least one --variant name=binary");

const HELD_BACK = "에이전트가 이 맵을 계속 바꾸고 있어 아직 저장하지 못했습니다";
const row = (id) => `document.querySelector('.map-row[data-map-id="${id}"]')`;

/** One launch: the three operations' times (ms), from the user's last input to what shows. */
async function launch(binary, topics) {
  const sandbox = makeSandbox();
  const kids = Array.from({ length: topics }, (_, i) => ({
    data: { text: `가지${i}`, uid: `k${i}` },
    children: [],
  }));
  const path = writeMapFile(sandbox.dirs.docs, "M1", {
    layout: "mindMap",
    root: { data: { text: "M1", uid: "r" }, children: kids },
  });
  const editor = await startEditor({ args: ["--open", path], sandbox, binary });
  const agent = new Client({ name: "brellowmarsh-bench", version: "1.0.0" });
  const run = { id: "M1", running: true, acked: 0 };
  try {
    await editor.settled();
    await until(() => Date.now() - statSync(path).mtimeMs > 1500, "a quiet folder");
    await agent.connect(new StdioClientTransport({ command: binary, args: ["mcp"], env: editor.env }));
    await editor.exec(`window.__told = [];
      new MutationObserver(() => {
        for (const line of document.body.innerText.split("\\n"))
          if (!window.__told.includes(line)) window.__told.push(line);
      }).observe(document.body, { childList: true, subtree: true, characterData: true });`);
    const writing = (async () => {
      for (let i = 0; run.running; i++) {
        // Calls to the old id while the map is renamed are answered "not found"; the next go to the new one.
        const reply = await agent.callTool({
          name: "add_nodes",
          arguments: { map_id: run.id, texts: [`에이전트${i}`] },
        });
        if (!reply.isError) run.acked++;
      }
    })();
    await until(() => run.acked >= 5, "the agent writing");
    await editor.exec(
      `window.__mm.execCommand("INSERT_CHILD_NODE", false, [window.__mm.renderer.root], { text: "사용자편집" });`,
    );
    await editor.waitFor(`return window.__told.some((t) => t.includes(${JSON.stringify(HELD_BACK)}));`, {
      timeout: 60000,
    });
    const openId = () => editor.exec(`return window.__bmDocs.snapshot.openMap?.id ?? null;`);
    const listed = (id) => editor.exec(`return !!${row(id)};`);
    const timed = async (act, shown) => {
      await act();
      const start = Date.now();
      await until(shown, "the operation shown", 60000);
      return Date.now() - start;
    };
    const copy = await timed(
      () => rowMenu(editor, "M1", "사본 만들기"),
      () => listed("M1 사본"),
    );
    const rename = await timed(
      async () => {
        await rowMenu(editor, "M1", "이름 바꾸기");
        await editor.waitFor(`return document.activeElement?.classList.contains("nav-rename");`);
        await editor.exec(`document.activeElement.value = "M1새";`);
        await editor.press(keys.enter);
      },
      async () => (await listed("M1새")) && (await openId()) === "M1새",
    );
    run.id = "M1새";
    const newMap = await timed(
      async () => {
        clickThroughX(await centreOf(editor, `document.querySelector('.rb-tab[data-tab="file"]')`));
        const button = `[...document.querySelectorAll(".rb-btn")].find((b) => b.querySelector(".rb-label")?.textContent === "새 맵")`;
        await editor.waitFor(`return !!${button};`);
        clickThroughX(await centreOf(editor, button));
      },
      async () => (await openId()) === "중심 주제",
    );
    run.running = false;
    await writing;
    return { copy, rename, newMap, acked: run.acked };
  } finally {
    run.running = false;
    await agent.close().catch(() => undefined);
    await editor.close();
  }
}

const results = new Map(variants.map((v) => [v.name, []]));
for (let i = 0; i < Number(values.runs); i++) {
  for (const v of variants) {
    const r = await launch(v.binary, Number(values.topics));
    results.get(v.name).push(r);
    console.log(`${v.name} run ${i + 1}: ${JSON.stringify(r)}`);
  }
}
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.floor((s.length - 1) / 2)];
};
console.log(`\n| build | 사본 만들기 median / max (ms) | 이름 바꾸기 median / max | 새 맵 median / max |`);
console.log(`| --- | --- | --- | --- |`);
for (const [name, rs] of results) {
  const cell = (k) => `${median(rs.map((r) => r[k]))} / ${Math.max(...rs.map((r) => r[k]))}`;
  console.log(`| ${name} | ${cell("copy")} | ${cell("rename")} | ${cell("newMap")} |`);
}
