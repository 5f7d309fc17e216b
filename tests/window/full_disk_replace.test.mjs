// The documents folder fills up, and the user does what replaces a map's saved state: keeping a
// version, restoring one, renaming the open map, copying a large one. Each either happens whole,
// with what it replaces kept first, or not at all, and says why. The folder is a small file system
// of its own (tmpfs), which needs root. A rename whose old file cannot be removed (immutable, which
// needs root too) happens not at all either.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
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

const NO_SPACE = "No space left on device";
const isRoot = process.getuid?.() === 0;

const node = (text, uid, children = []) => ({ data: { text, uid }, children });
const readDoc = (docs, id) => JSON.parse(readFileSync(join(docs, `${id}.bmap`), "utf8"));
const childTexts = (root) => root.children.map((c) => c.data.text);
const versionsOf = (docs, id) => {
  const dir = join(docs, ".버전", id);
  return existsSync(dir) ? readdirSync(dir).map((f) => JSON.parse(readFileSync(join(dir, f), "utf8"))) : [];
};
const shows = (text) => `return document.body.innerText.includes(${JSON.stringify(text)});`;
const shownChildren = `return window.__mm.getData().children.map((c) => c.data.text);`;

test(
  "on a full disk nothing replaces a map's saved state without keeping it, and no failure reads as success",
  { skip: !isRoot && "mounting a small file system needs root" },
  async () => {
    const sandbox = makeSandbox();
    const docs = sandbox.dirs.docs;
    execFileSync("mount", ["-t", "tmpfs", "-o", "size=4m", "tmpfs", docs]);
    writeMapFile(docs, "계획", { layout: "mindMap", root: node("계획", "r", [node("안건", "c1")]) });
    // Larger than the room left when it is copied.
    const long = "가".repeat(1000);
    const big = node(
      "큰 맵",
      "R",
      Array.from({ length: 300 }, (_, i) => node(long, "b" + i)),
    );
    writeMapFile(docs, "큰 맵", { layout: "mindMap", root: big });
    writeFileSync(
      join(sandbox.dirs.appConfig, "settings.json"),
      '{"lastMap":"계획","prefs":{"onboarded":true}}',
    );
    const spare = join(docs, "여유");
    const filler = join(docs, "채움");
    let editor = null;
    try {
      editor = await startEditor({ sandbox });
      await editor.settled();
      // U1 and U2 saved; the first save kept the state before them as the one version.
      await editor.exec(`const m = window.__mm;
        for (const text of ["U1", "U2"]) m.execCommand("INSERT_CHILD_NODE", false, [m.renderer.root], { text });`);
      await until(() => childTexts(readDoc(docs, "계획").mindMap.root).length === 3, "U1 and U2 saved");
      await editor.settled();
      assert.equal(versionsOf(docs, "계획").length, 1);

      // The disk fills; 64 KB are kept aside to be given back for the copy.
      writeFileSync(spare, Buffer.alloc(64 * 1024));
      try {
        execFileSync("dd", ["if=/dev/zero", `of=${filler}`, "bs=4k"], { stdio: "ignore" });
      } catch {
        // Ends at "no space left", as meant.
      }

      // 지금 버전 남기기: no version could be written, and the window says so.
      await editor.exec(`window.__bmLists.openVersions();`);
      await editor.waitFor(`return document.querySelector(".ver-preview .ot-t.d1")?.textContent === "안건";`);
      await editor.exec(
        `[...document.querySelectorAll(".modal-foot .btn")].find((b) => b.textContent === "지금 버전 남기기").click();`,
      );
      await editor.waitFor(shows("버전을 남기지 못했습니다: " + NO_SPACE), { timeout: 15000 });
      assert.equal(await editor.exec(shows("지금 상태를 버전으로 남겼습니다")), false);
      assert.equal(versionsOf(docs, "계획").length, 1);

      // 이 버전으로 되돌리기: the state it would replace cannot be kept, so nothing is replaced.
      await editor.exec(`document.querySelector(".modal-foot .btn.primary").click();`);
      await editor.waitFor(shows("예전 버전으로 되돌리지 못했습니다: " + NO_SPACE), { timeout: 15000 });
      assert.equal(await editor.exec(shows("예전 버전으로 되돌렸습니다")), false);
      assert.deepEqual(await editor.exec(shownChildren), ["안건", "U1", "U2"]);

      // Renaming the open map from its row's menu fails: its central topic keeps its old text.
      await editor.press(keys.escape);
      await editor.waitFor(`return !document.querySelector(".modal");`);
      await rowMenu(editor, "계획", "이름 바꾸기");
      await editor.waitFor(`return document.activeElement?.classList.contains("nav-rename");`);
      await editor.exec(`document.activeElement.value = "새 계획";`);
      await editor.press(keys.enter);
      await editor.waitFor(shows("이름을 바꾸지 못했습니다: 저장 실패: " + NO_SPACE), { timeout: 15000 });
      assert.equal(await editor.exec(`return window.__mm.renderer.root.getData("text");`), "계획");

      // A copy too large for the room left leaves no copy behind.
      rmSync(spare);
      await rowMenu(editor, "큰 맵", "사본 만들기");
      await editor.waitFor(shows("사본을 만들지 못했습니다: 저장 실패: " + NO_SPACE));
      assert.equal(existsSync(join(docs, "큰 맵 사본.bmap")), false, "no copy in the folder");
      assert.equal(
        await editor.exec(`return window.__bmDocs.snapshot.mapList.some((m) => m.id === "큰 맵 사본");`),
        false,
        "no copy in the list",
      );

      // Room again: the saves that were waiting bring no half rename, and U1 and U2 stay.
      rmSync(filler);
      await editor.waitFor(`return window.__bmDocs.snapshot.saveState === "saved";`);
      await editor.settled();
      const kept = readDoc(docs, "계획");
      assert.deepEqual([kept.title, kept.mindMap.root.data.text], ["계획", "계획"]);
      assert.deepEqual(childTexts(kept.mindMap.root), ["안건", "U1", "U2"]);
      assert.equal(existsSync(join(docs, "새 계획.bmap")), false);

      // Now the restore goes ahead, with the state it replaces kept as a version first.
      await editor.exec(`window.__bmLists.openVersions();`);
      await editor.waitFor(`return document.querySelector(".ver-preview .ot-t.d1")?.textContent === "안건";`);
      await editor.exec(`document.querySelector(".modal-foot .btn.primary").click();`);
      await until(
        () => childTexts(readDoc(docs, "계획").mindMap.root).length === 1,
        "the restored tree saved",
      );
      assert.ok(
        versionsOf(docs, "계획").some((v) => childTexts(v.mindMap.root).join() === "안건,U1,U2"),
        "U1 and U2 are in a version",
      );
    } finally {
      if (editor) await editor.close({ keep: true });
      execFileSync("umount", [docs]);
      sandbox.dispose();
    }
  },
);

test(
  "a rename that cannot remove the map's old file leaves the map under its old name and says why",
  { skip: !isRoot && "an immutable file needs root" },
  async () => {
    const sandbox = makeSandbox();
    const docs = sandbox.dirs.docs;
    const path = writeMapFile(docs, "M", { layout: "mindMap", root: node("M", "r", [node("내용", "c1")]) });
    writeFileSync(
      join(sandbox.dirs.appConfig, "settings.json"),
      '{"lastMap":"M","prefs":{"onboarded":true}}',
    );
    const maps = () => readdirSync(docs).filter((f) => f.endsWith(".bmap"));
    const listed = `return [...new Set([...document.querySelectorAll(".map-row[data-map-id]")].map((r) => r.dataset.mapId))];`;
    let editor = null;
    let locked = false;
    try {
      editor = await startEditor({ sandbox });
      await editor.settled();
      execFileSync("chattr", ["+i", path]);
      locked = true;

      await rowMenu(editor, "M", "이름 바꾸기");
      await editor.waitFor(`return document.activeElement?.classList.contains("nav-rename");`);
      await editor.exec(`document.activeElement.select();`);
      await editor.press("Mnew", keys.enter);
      await editor.waitFor(
        shows("이름을 바꾸지 못했습니다: 원래 파일을 지우지 못했습니다: Operation not permitted"),
        { timeout: 15000, message: "the failed rename told" },
      );
      assert.equal(await editor.exec(shows("이름을 'Mnew'(으)로 바꿨습니다")), false);
      await editor.settled();
      assert.deepEqual(maps(), ["M.bmap"]);
      assert.deepEqual(await editor.exec(listed), ["M"]);
      assert.deepEqual(await editor.exec(`return window.__bmDocs.snapshot.openMap;`), {
        id: "M",
        title: "M",
      });
      await editor.waitFor(`return document.title.startsWith("M - ");`, {
        message: "the old name in the title",
      });
      assert.equal(await editor.exec(`return window.__mm.renderer.root.getData("text");`), "M");

      // Writable again: the waiting save goes in, still under the old name, and a restart shows it.
      execFileSync("chattr", ["-i", path]);
      locked = false;
      // The save is tried again after a growing pause, at most 30 seconds.
      await editor.waitFor(`return window.__bmDocs.snapshot.saveState === "saved";`, { timeout: 60000 });
      await editor.settled();
      await editor.close({ keep: true });
      editor = await startEditor({ sandbox });
      await editor.settled();
      await editor.waitFor(`return ${JSON.stringify(["M"])}.join() === (() => { ${listed} })().join();`, {
        message: "one map M in the list after the restart",
      });
      assert.deepEqual(maps(), ["M.bmap"]);
      const kept = readDoc(docs, "M");
      assert.deepEqual([kept.title, kept.mindMap.root.data.text], ["M", "M"]);
      assert.deepEqual(childTexts(kept.mindMap.root), ["내용"]);
    } finally {
      if (locked) execFileSync("chattr", ["-i", path]);
      if (editor) await editor.close({ keep: true });
      sandbox.dispose();
    }
  },
);
