// The program as a Linux desktop installs and starts it: `cmake --install` into a fresh prefix,
// the installed files checked by the desktop's own validators and MIME database, the launcher
// entry's Exec line opening a map, and the command line answering without a display.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { editorBinary, makeSandbox, repoRoot, startEditor, writeMapFile } from "./webdriver.mjs";

const appId = "kr.brellowmarsh.app";
const version = JSON.parse(readFileSync(join(repoRoot, "package.json"), "utf8")).version;
let prefix;

before(() => {
  prefix = mkdtempSync(join(tmpdir(), "bm-prefix-"));
  execFileSync("cmake", ["--install", join(repoRoot, "build"), "--prefix", prefix], { stdio: "pipe" });
});
after(() => rmSync(prefix, { recursive: true, force: true }));

const share = (...p) => join(prefix, "share", ...p);
const entryPath = () => share("applications", `${appId}.desktop`);

// The entry's keys of its main group, as the desktop reads them.
function entryKeys() {
  const keys = {};
  for (const line of readFileSync(entryPath(), "utf8").split("\n")) {
    const m = /^([A-Za-z]+)=(.*)$/.exec(line);
    if (m) keys[m[1]] = m[2];
  }
  return keys;
}

test("an install gives the program, a valid launcher entry, its icon and AppStream metainfo", () => {
  assert.ok(statSync(join(prefix, "bin", "brellowmarsh")).mode & 0o111);
  execFileSync("desktop-file-validate", [entryPath()], { stdio: "pipe" });
  const metainfo = share("metainfo", `${appId}.metainfo.xml`);
  const validation = spawnSync("appstreamcli", ["validate", "--no-net", "--pedantic", metainfo], {
    encoding: "utf8",
  });
  assert.equal(validation.status, 0, validation.stdout);
  assert.doesNotMatch(validation.stdout, /releases-info-missing/);
  const { releaseDate } = JSON.parse(readFileSync(join(repoRoot, "package.json"), "utf8"));
  assert.match(
    readFileSync(metainfo, "utf8"),
    new RegExp(`<releases>\\s*<release version="${version}" date="${releaseDate}"/>\\s*</releases>`),
  );
  const keys = entryKeys();
  assert.equal(keys.Name, "브렐로마시");
  assert.equal(keys.Terminal, "false");
  assert.equal(keys.StartupWMClass, appId);
  assert.equal(keys.MimeType, "application/x-brellowmarsh;");
  assert.ok(existsSync(share("icons", "hicolor", "scalable", "apps", `${keys.Icon}.svg`)));
  assert.equal(keys.Exec, `"${join(prefix, "bin", "brellowmarsh")}" %U`);
});

// The install itself refreshes the desktop's caches: no command by hand between it and the query.
test("a .bmap file is of the entry's type through the shared MIME database", () => {
  assert.match(
    readFileSync(share("applications", "mimeinfo.cache"), "utf8"),
    new RegExp(`^application/x-brellowmarsh=${appId.replaceAll(".", "\\.")}\\.desktop;$`, "m"),
  );
  const sandbox = makeSandbox();
  try {
    const map = writeMapFile(sandbox.dirs.docs, "회의 준비", {
      layout: "mindMap",
      root: { data: { text: "회의" } },
    });
    const env = { ...sandbox.env, XDG_DATA_DIRS: `${join(prefix, "share")}:/usr/share` };
    delete env.XDG_CURRENT_DESKTOP;
    const type = execFileSync("xdg-mime", ["query", "filetype", map], { env, encoding: "utf8" }).trim();
    assert.equal(type, "application/x-brellowmarsh");
  } finally {
    sandbox.dispose();
  }
});

test("a staged install (DESTDIR) leaves the caches to the package", () => {
  const stage = mkdtempSync(join(tmpdir(), "bm-stage-"));
  try {
    execFileSync("cmake", ["--install", join(repoRoot, "build"), "--prefix", "/usr"], {
      env: { ...process.env, DESTDIR: stage },
      stdio: "pipe",
    });
    const staged = (...p) => join(stage, "usr", "share", ...p);
    assert.ok(existsSync(staged("mime", "packages", `${appId}.xml`)));
    assert.ok(existsSync(staged("applications", `${appId}.desktop`)));
    assert.ok(!existsSync(staged("mime", "mime.cache")));
    assert.ok(!existsSync(staged("applications", "mimeinfo.cache")));
  } finally {
    rmSync(stage, { recursive: true, force: true });
  }
});

// The Exec line with %U expanded as launchers and file managers do: a path or a file:// URI.
for (const form of ["path", "file URI"]) {
  test(`the entry's Exec line opens a map given as a ${form}`, async () => {
    const [, program, field] = /^"([^"]+)" (%U)$/.exec(entryKeys().Exec);
    assert.equal(field, "%U");
    const sandbox = makeSandbox();
    const root = { data: { text: "회의", uid: "r" }, children: [] };
    const path = writeMapFile(sandbox.dirs.docs, "회의 준비", { layout: "mindMap", root });
    const arg = form === "path" ? path : pathToFileURL(path).href;
    const editor = await startEditor({ binary: program, args: [arg], sandbox });
    try {
      await editor.settled();
      assert.equal(await editor.waitFor(`return window.__bmDocs.snapshot.openMap?.id ?? null;`), "회의 준비");
      // The desktop matches the window to its entry by the WM class, both its parts.
      for (const part of ["--class", "--classname"]) {
        const found = execFileSync(
          "xdotool",
          ["search", "--onlyvisible", part, `^${appId.replaceAll(".", "\\.")}$`],
          {
            encoding: "utf8",
          },
        );
        assert.ok(found.trim().length > 0, part);
      }
    } finally {
      await editor.close();
    }
  });
}

test("--version and --help answer without a display; an unknown option opens no window", () => {
  const env = { ...process.env };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const run = (...args) => spawnSync(editorBinary, args, { env, encoding: "utf8", timeout: 10000 });
  const v = run("--version");
  assert.equal(v.status, 0);
  assert.equal(v.stdout, `브렐로마시 ${version}\n`);
  const h = run("--help");
  assert.equal(h.status, 0);
  for (const part of ["brellowmarsh mcp", "--open", "BRELLOWMARSH_DOCS_DIR", "BRELLOWMARSH_CONFIG_DIR"])
    assert.ok(h.stdout.includes(part), part);
  // With a display at hand: the mistake is reported and nothing starts.
  const bad = spawnSync(editorBinary, ["--frobnicate"], { encoding: "utf8", timeout: 10000 });
  assert.equal(bad.status, 2);
  assert.match(bad.stderr, /알 수 없는 옵션입니다: --frobnicate/);
});

// Without a display the editor cannot start; it says so, and that the MCP server needs none.
for (const [display, said] of [
  [undefined, /디스플레이를 찾을 수 없습니다/],
  [":4093", /디스플레이를 열 수 없습니다 \(DISPLAY=:4093\)/],
]) {
  test(`the editor started with DISPLAY=${display ?? "(none)"} says why it cannot open and exits with 101`, () => {
    const sandbox = makeSandbox();
    try {
      const env = { ...sandbox.env };
      delete env.WAYLAND_DISPLAY;
      if (display === undefined) delete env.DISPLAY;
      else env.DISPLAY = display;
      const run = spawnSync(editorBinary, [], { env, encoding: "utf8", timeout: 60_000 });
      assert.equal(run.status, 101, run.stderr);
      assert.match(run.stderr, said);
      assert.match(run.stderr, /MCP 서버\(brellowmarsh mcp\)는 디스플레이 없이 실행됩니다/);
      assert.doesNotMatch(run.stderr, /cannot open the display/);
    } finally {
      sandbox.dispose();
    }
  });
}
