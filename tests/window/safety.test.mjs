// The real window against damaged and outsized files: a settings.json that cannot be read is kept
// beside the new one and the user is told, and a node of a megabyte of text opens at once.
import assert from "node:assert/strict";
import { readdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { makeSandbox, startEditor, until, writeMapFile } from "./webdriver.mjs";

const writeMap = (dir, id, children) =>
  writeMapFile(dir, id, { layout: "mindMap", root: { data: { text: id, uid: "root" }, children } });

test("a settings.json that cannot be read is kept privately beside the new one, and the window says so", async () => {
  const sandbox = makeSandbox();
  writeMap(sandbox.dirs.docs, "계획", []);
  // Cut off mid-write: the key and the favourites must not be lost to the first save.
  const damaged = '{"apiKey":"sk-ant-비밀","pinned":["계획"],"lastMap":"계획","prefs":{"onboarded":tr';
  writeFileSync(join(sandbox.dirs.appConfig, "settings.json"), damaged, { mode: 0o644 });
  const editor = await startEditor({ sandbox });
  try {
    await editor.waitFor(`return !!document.querySelector(".error-bar");`, { timeout: 15000 });
    assert.match(await editor.text(".error-text"), /^설정 파일을 다 읽지 못해 읽은 설정만 씁니다/);
    await editor.settled();
    const kept = () =>
      readdirSync(sandbox.dirs.appConfig).filter((n) => n.startsWith("settings.json.damaged-"));
    await until(() => kept().length === 1, "the damaged file kept");
    const keptPath = join(sandbox.dirs.appConfig, kept()[0]);
    assert.equal(readFileSync(keptPath, "utf8"), damaged);
    assert.equal(statSync(keptPath).mode & 0o777, 0o600);
    const now = JSON.parse(readFileSync(join(sandbox.dirs.appConfig, "settings.json"), "utf8"));
    assert.equal(now.lastMap, "계획");
    assert.equal(now.damaged, undefined);
  } finally {
    await editor.close();
  }
});

// The time to open a map and let the engine settle, measured by the page's own clock.
const openTime = (editor, id) =>
  editor.exec(
    `const t0 = performance.now();
     await window.__bmDocs.openMap(arguments[0]);
     await window.__mm.whenSettled();
     return performance.now() - t0;`,
    id,
  );

test("a map with a node of a megabyte of text opens within a few seconds, showing its beginning", async (t) => {
  const sandbox = makeSandbox();
  const long = "가나다라마바사아자차카타파하 ".repeat(70_000);
  writeMap(sandbox.dirs.docs, "짧은 글", [{ data: { text: "짧은 가지", uid: "short" }, children: [] }]);
  writeMap(sandbox.dirs.docs, "긴 글", [{ data: { text: long, uid: "long" }, children: [] }]);
  writeFileSync(
    join(sandbox.dirs.appConfig, "settings.json"),
    JSON.stringify({ lastMap: "짧은 글", prefs: { onboarded: true } }),
  );
  const editor = await startEditor({ sandbox });
  try {
    await editor.settled();
    const long1 = await openTime(editor, "긴 글");
    const short = await openTime(editor, "짧은 글");
    const long2 = await openTime(editor, "긴 글");
    const figures = `long ${Math.round(long1)} ms, short ${Math.round(short)} ms, long again ${Math.round(long2)} ms`;
    t.diagnostic(figures);
    const shown = await editor.exec(
      `return [...document.querySelectorAll(".mm-text-node-wrap")].map((t) => t.textContent).join("");`,
    );
    assert.ok(
      shown.includes("가나다") && shown.endsWith("…") && shown.length < 4000,
      `${shown.length} units`,
    );
    // Before, such a node did not open in three minutes; the bound leaves room for a loaded machine.
    assert.ok(Math.min(long1, long2) < 5000, figures);
    await editor.screenshot("window-long-text");
  } finally {
    await editor.close();
  }
});
