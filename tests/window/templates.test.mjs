// Templates in the real window: a saved template reaches templates.json with its keys in the
// record's order, and a root-only template starts a map in its own layout whatever the defaults for
// new maps say.
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  copyFileSync,
  existsSync,
  mkdirSync,
  readdirSync,
  readFileSync,
  statSync,
  writeFileSync,
} from "node:fs";
import { join } from "node:path";
import { keys, makeSandbox, startEditor } from "./webdriver.mjs";

const until = async (check, message) => {
  const end = Date.now() + 5000;
  while (!check()) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${message}`);
    await new Promise((r) => setTimeout(r, 50));
  }
};
/** Keeps a picture of the save dialog for a person to look at. */
async function shot(editor, name) {
  await editor.setWindowSize(1280, 800);
  await editor.waitFor(`return innerWidth === 1280 && innerHeight === 800;`);
  const path = await editor.screenshot(name);
  if (process.env.BM_SHOTS_DIR) {
    mkdirSync(process.env.BM_SHOTS_DIR, { recursive: true });
    copyFileSync(path, join(process.env.BM_SHOTS_DIR, `templates-${name}`));
  }
}
const clickOn = async (editor, css) => editor.click(Object.values(await editor.find(css))[0]);

test("saving the open map as a template writes its record first, keys in order, older records untouched", async () => {
  const sandbox = makeSandbox();
  const file = join(sandbox.dirs.appConfig, "templates.json");
  // An older record written by hand, keys in another order: it must come back as it was.
  writeFileSync(file, '[{"name":"옛 템플릿","id":"u1","cat":"mine","markdown":"# 옛"}]');
  const editor = await startEditor({ sandbox });
  try {
    await editor.settled();
    await editor.exec(
      `return window.__bmDocs.createNewMap("주간 회의", "# 주간 회의\\n- 안건", null, "meok");`,
    );
    await editor.waitFor(`return window.__bmDocs.snapshot.themeChoice.id === "meok";`);
    await editor.settled();
    await editor.exec(`window.__bmOpenDialog("saveTpl");`);
    await editor.waitFor(`return document.querySelector(".save-tpl input") === document.activeElement;`);
    assert.equal(await editor.exec(`return document.querySelector(".save-tpl input").value;`), "주간 회의");
    await shot(editor, "save-template-light.png");
    await clickOn(editor, ".save-tpl .btn.primary");
    await editor.waitFor(`return !document.querySelector(".save-tpl");`, { message: "the dialog to close" });
    const text = readFileSync(file, "utf8");
    const recordKeys = (body) => [...body.matchAll(/^ {4}"(\w+)":/gm)].map((m) => m[1]);
    const [fresh, old] = text.split(/\n {2}\},?\n/);
    assert.deepEqual(recordKeys(fresh), [
      "id",
      "name",
      "desc",
      "layout",
      "theme",
      "cat",
      "markdown",
      "createdAt",
    ]);
    assert.deepEqual(recordKeys(old), ["name", "id", "cat", "markdown"]);
    const [record] = JSON.parse(text);
    assert.deepEqual(
      { ...record, id: undefined, createdAt: undefined },
      {
        id: undefined,
        name: "주간 회의",
        desc: "내가 만든 템플릿",
        layout: "mindMap",
        theme: "meok",
        cat: "mine",
        markdown: record.markdown,
        createdAt: undefined,
      },
    );
    assert.equal(record.id, "u" + record.createdAt.toString(36));
    assert.match(record.markdown, /^# 주간 회의\n[^]*안건/);
  } finally {
    await editor.close();
  }
});

// The file cut short or with one bad byte used to read as no templates, and the save wrote the new
// one alone over it.
test("saving over a damaged templates.json keeps its readable templates and the file, and says so once", async () => {
  const sandbox = makeSandbox();
  const dir = sandbox.dirs.appConfig;
  const file = join(dir, "templates.json");
  const old = [
    { id: "u3", name: "셋째", cat: "mine", markdown: "# 셋째" },
    { id: "u2", name: "둘째", cat: "mine", markdown: "# 둘째" },
    { id: "u1", name: "첫째", cat: "mine", markdown: "# 첫째" },
  ];
  // One bad byte in the middle record's name.
  const damaged = Buffer.from(JSON.stringify(old, null, 2));
  damaged[damaged.indexOf(Buffer.from("둘째"))] = 0xff;
  writeFileSync(file, damaged);
  const kept = () => readdirSync(dir).filter((n) => n.startsWith("templates.json.damaged-"));
  const editor = await startEditor({ sandbox });
  const save = async (name) => {
    await editor.exec(`window.__bmOpenDialog("saveTpl");`);
    await editor.waitFor(`return document.querySelector(".save-tpl input") === document.activeElement;`);
    await editor.exec(
      `const input = document.querySelector(".save-tpl input");
       Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, ${JSON.stringify(name)});
       input.dispatchEvent(new Event("input", { bubbles: true }));`,
    );
    await clickOn(editor, ".save-tpl .btn.primary");
    await editor.waitFor(`return !document.querySelector(".save-tpl");`, { message: "the dialog to close" });
    await editor.waitFor(
      `return document.querySelector(".status-text")?.textContent === ${JSON.stringify(`'${name}' 템플릿을 저장했습니다 · 새 맵 › 내 템플릿`)};`,
    );
  };
  try {
    await editor.settled();
    await editor.exec(
      `return window.__bmDocs.createNewMap("주간 회의", "# 주간 회의\\n- 안건", null, null);`,
    );
    await editor.settled();
    await save("새 템플릿");
    const names = () => JSON.parse(readFileSync(file, "utf8")).map((t) => t.name);
    assert.deepEqual(names(), ["새 템플릿", "셋째", "첫째"]);
    assert.equal(kept().length, 1);
    const keptFile = join(dir, kept()[0]);
    assert.deepEqual(readFileSync(keptFile), damaged);
    assert.equal(statSync(keptFile).mode & 0o777, 0o600);
    assert.equal(
      await editor.exec(`return document.querySelector(".error-bar")?.textContent;`),
      `템플릿 파일을 다 읽지 못해 읽은 템플릿만 남겼습니다. 원래 파일은 같은 폴더에 ${kept()[0]} 이름으로 보관했습니다`,
    );

    // Told once: the file is whole now, and the next save keeps nothing and says nothing of it.
    await clickOn(editor, ".error-bar .icon-btn");
    await save("또 하나");
    assert.deepEqual(names(), ["또 하나", "새 템플릿", "셋째", "첫째"]);
    assert.equal(kept().length, 1);
    assert.equal(await editor.exec(`return !!document.querySelector(".error-bar");`), false);
  } finally {
    await editor.close();
  }
});

test("picking 빈 조직도 creates 조직 이름 in catalogOrganization despite a default layout for new maps", async () => {
  const sandbox = makeSandbox();
  writeFileSync(
    join(sandbox.dirs.appConfig, "settings.json"),
    JSON.stringify({ uiTheme: "dark", prefs: { onboarded: true, newLayout: "timeline", newTheme: "meok" } }),
  );
  const editor = await startEditor({ sandbox });
  try {
    await editor.settled();
    // The welcome screen stands in for the empty stage; Ctrl+Shift+N opens the full gallery.
    await editor.waitFor(`return !!document.querySelector(".welcome .start-tile");`);
    await editor.press([keys.control, keys.shift, "n"]);
    await editor.waitFor(`return !!document.querySelector(".templates-dialog .template-card");`);
    await clickOn(editor, `.templates-dialog .template-card[title="위에서 아래로 내려가는 구조"]`);
    const file = join(sandbox.dirs.docs, "조직 이름.bmap");
    await until(() => existsSync(file), "the new map's file");
    await editor.settled();
    assert.equal(await editor.exec(`return !!document.querySelector(".templates-dialog, .welcome");`), false);
    assert.deepEqual(await editor.exec(`return window.__bmDocs.snapshot.openMap;`), {
      id: "조직 이름",
      title: "조직 이름",
    });
    assert.equal(await editor.exec(`return window.__mm.getLayout();`), "catalogOrganization");
    assert.equal(JSON.parse(readFileSync(file, "utf8")).mindMap.layout, "catalogOrganization");
    await editor.waitFor(`return window.__bmDocs.snapshot.themeChoice.id === "bada";`, {
      message: "the template's theme",
    });
    // The new root opens its text editor; leave it before the dialog covers the map.
    await editor.press(keys.escape);
    await editor.settled();
    await editor.exec(`window.__bmOpenDialog("saveTpl");`);
    await editor.waitFor(`return document.querySelector(".save-tpl input")?.value === "조직 이름";`);
    await shot(editor, "save-template-dark.png");
  } finally {
    await editor.close();
  }
});
