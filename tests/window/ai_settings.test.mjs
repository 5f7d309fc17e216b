// The AI section of the settings page in the real window: a key typed into the providers tab lands
// only in the settings file; agent tools on the search path show their sign-in state; agent
// applications show whether they are connected, a registration with an old path is repaired, and
// the self-test starts the real MCP server. The about section asks a loopback update service.
import assert from "node:assert/strict";
import {
  chmodSync,
  existsSync,
  mkdirSync,
  readFileSync,
  realpathSync,
  statSync,
  writeFileSync,
} from "node:fs";
import { createServer } from "node:http";
import { join } from "node:path";
import { test } from "node:test";
import { startOpenAiServer } from "./openaiServer.mjs";
import { editorBinary, keys, makeSandbox, startEditor, until } from "./webdriver.mjs";

const settingsFile = (editor) => join(editor.dirs.appConfig, "settings.json");
const readSettings = (editor) => {
  try {
    return readFileSync(settingsFile(editor), "utf8");
  } catch {
    return "";
  }
};

const textOf = (editor, css) =>
  editor.exec(`return document.querySelector(arguments[0])?.textContent ?? null;`, css);
// Waits for the element first: the settings page's sections load on first use.
const click = async (editor, css) => {
  await editor.waitFor(`return document.querySelector(${JSON.stringify(css)}) !== null;`);
  return editor.click(Object.values(await editor.find(css))[0]);
};

/** A real click on the button of a provider's row with this text. */
async function clickRowButton(editor, provider, label) {
  const button = await editor.waitFor(
    `return [...document.querySelectorAll('[data-provider="${provider}"] button')].find((b) => b.textContent === ${JSON.stringify(label)}) ?? null;`,
  );
  return editor.click(Object.values(button)[0]);
}

/** Opens the settings page through the command palette, on the row with this label. */
async function openSettings(editor, label) {
  await editor.press([keys.control, "k"]);
  await editor.waitFor(`return document.activeElement?.closest(".palette") !== null;`);
  await editor.exec(
    `const input = document.activeElement;
     const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
     set.call(input, arguments[0]);
     input.dispatchEvent(new Event("input", { bubbles: true }));`,
    label,
  );
  await editor.waitFor(
    `return document.querySelector(".palette-row.on")?.textContent === ${JSON.stringify(label)};`,
  );
  await editor.press(keys.enter);
  await editor.waitFor(`return !!document.querySelector(".settings-page");`);
}

/** A tool on the search path that answers the version and sign-in questions. */
function fakeTool(bin, name, { version, auth }) {
  const file = join(bin, name);
  writeFileSync(
    file,
    `#!/bin/sh
case "$1" in
  --version) printf '%s\\n' '${version}' ;;
  auth|login) printf '%s\\n' '${auth}' ;;
esac
`,
  );
  chmodSync(file, 0o755);
}

test("an OpenAI key typed into the providers tab lands in the settings file only", async () => {
  const editor = await startEditor();
  try {
    await editor.settled();
    await openSettings(editor, "설정");
    await click(editor, '[data-section="ai"]');
    await click(editor, '[data-provider="openai"] .ai-provider-head');
    await click(editor, '[data-provider="openai"] input[aria-label="API 키"]');
    await editor.press("sk-test-열쇠-123", keys.tab);
    await until(() => readSettings(editor).includes("sk-test-열쇠-123"), "the key in settings.json");
    assert.equal(JSON.parse(readSettings(editor)).prefs.ai.keys.openai, "sk-test-열쇠-123");
    assert.equal(statSync(settingsFile(editor)).mode & 0o777, 0o600);
    await editor.waitFor(
      `return document.querySelector('[data-provider="openai"] .ai-status')?.textContent === "키 저장됨";`,
    );
    const stored = await editor.exec(
      `return Object.keys(localStorage).map((k) => k + "=" + localStorage.getItem(k)).join("\\n");`,
    );
    assert.ok(!stored.includes("sk-test"), stored);
    // Automatic choice: no agent tool here, so the first provider with a key serves.
    await editor.waitFor(
      `return document.querySelector('[data-testid="ai-pick"]')?.textContent === "지금: OpenAI (ChatGPT)";`,
    );
  } finally {
    await editor.close();
  }
});

// The field stores its text when it loses the focus; a button pressed at once must still use it.
test("a typed address or model is what the row's next action uses, and a loaded list clears the error", async () => {
  const server = await startOpenAiServer({ answers: {}, models: ["a-model", "b-model"] });
  const sandbox = makeSandbox();
  writeFileSync(
    join(sandbox.dirs.appConfig, "settings.json"),
    JSON.stringify({ prefs: { onboarded: true, ai: { bases: { lmstudio: `${server.url}/v1` } } } }),
  );
  const editor = await startEditor({ sandbox });
  const result = (id) => textOf(editor, `[data-provider="${id}"] .ai-result`);
  try {
    await editor.settled();
    await openSettings(editor, "설정");
    await click(editor, '[data-section="ai"]');

    await click(editor, '[data-provider="custom"] .ai-provider-head');
    await click(editor, '[data-provider="custom"] input[aria-label="주소"]');
    await editor.press("http://127.0.0.1:1/v1");
    await clickRowButton(editor, "custom", "목록 불러오기");
    await until(async () => (await result("custom")) !== null, "the failed load's message");
    await click(editor, '[data-provider="custom"] input[aria-label="주소"]');
    await editor.press([keys.control, "a"], `${server.url}/v1`);
    await clickRowButton(editor, "custom", "목록 불러오기");
    await until(() => server.requests.some((r) => r.method === "GET"), "the list request");
    assert.deepEqual(
      server.requests.map((r) => `${r.method} ${r.path}`),
      ["GET /v1/models"],
    );
    await editor.waitFor(
      `return document.querySelector('[data-provider="custom"] select[aria-label="모델"]')?.value === "a-model";`,
    );
    assert.equal(await result("custom"), null);
    const ai = () => JSON.parse(readSettings(editor)).prefs.ai;
    await until(() => ai().models?.custom === "a-model", "the first model stored");
    assert.equal(ai().bases.custom, `${server.url}/v1`);

    await click(editor, '[data-provider="lmstudio"] .ai-provider-head');
    await click(editor, '[data-provider="lmstudio"] input[aria-label="모델"]');
    await editor.press("typed-model");
    await clickRowButton(editor, "lmstudio", "연결 시험");
    await until(async () => (await result("lmstudio"))?.startsWith("응답 "), "the test's answer");
    const asked = server.requests.filter((r) => r.method === "POST");
    assert.deepEqual(
      asked.map((r) => [r.path, r.body.model]),
      [["/v1/chat/completions", "typed-model"]],
    );
    assert.equal(ai().models.lmstudio, "typed-model");
  } finally {
    await editor.close();
    await server.close();
  }
});

test("agent tools on the search path show their sign-in state, and the first one signed in serves", async () => {
  const sandbox = makeSandbox();
  const bin = join(sandbox.dirs.root, "bin");
  mkdirSync(bin);
  fakeTool(bin, "claude", {
    version: "2.1.0 (Claude Code)",
    auth: '{"loggedIn":true,"authMethod":"claude.ai"}',
  });
  fakeTool(bin, "codex", { version: "codex-cli 0.5", auth: "Not logged in" });
  sandbox.env.PATH = `${bin}:/usr/bin:/bin`;
  const editor = await startEditor({ sandbox });
  try {
    await editor.settled();
    await openSettings(editor, "설정");
    await click(editor, '[data-section="ai"]');
    const chip = (id) => textOf(editor, `[data-provider="${id}"] .ai-status`);
    await until(async () => (await chip("claude-code")) === "로그인됨 · Claude 계정", "the Claude Code chip");
    // Each tool is checked on its own; the slower answers may still be on their way.
    await until(async () => (await chip("codex")) === "로그인 필요", "the Codex chip");
    await until(async () => (await chip("gemini-cli")) === "설치 안 됨", "the Gemini CLI chip");
    await until(
      async () => (await textOf(editor, '[data-testid="ai-pick"]')) === "지금: Claude Code",
      "the automatic choice",
    );
    await click(editor, '[data-provider="codex"] .ai-provider-head');
    await until(
      async () =>
        (await textOf(editor, '[data-provider="codex"] .ai-provider-body p'))?.startsWith(
          "설치됨 codex-cli 0.5 · 아직 로그인하지",
        ),
      "the Codex row's text",
    );
  } finally {
    await editor.close();
  }
});

test("agent applications: connected, a stale path repaired, and the self-test", async () => {
  const sandbox = makeSandbox();
  const config = join(sandbox.dirs.config, "Claude", "claude_desktop_config.json");
  mkdirSync(join(sandbox.dirs.config, "Claude"), { recursive: true });
  const register = (command) =>
    writeFileSync(config, JSON.stringify({ mcpServers: { brellowmarsh: { command, args: ["mcp"] } } }));
  register(realpathSync(editorBinary));
  const editor = await startEditor({ sandbox });
  const chip = () => textOf(editor, '[data-target="claude_desktop"] .state-chip');
  try {
    await editor.settled();
    await openSettings(editor, "설정 · Claude Code 연결");
    await until(async () => (await chip()) === "연결됨", "연결됨");
    assert.equal(await textOf(editor, '[data-target="codex"] .state-chip'), "연결 안 됨");
    assert.equal(await editor.exec(`return !!document.querySelector(".notice.warn");`), false);

    await click(editor, ".settings-page .settings-close, .settings-page [aria-label='닫기']");
    register("/old/place/brellowmarsh");
    await openSettings(editor, "설정 · Claude Code 연결");
    await until(async () => (await chip()) === "경로가 바뀜", "경로가 바뀜");
    await click(editor, ".notice.warn button");
    await until(async () => (await chip()) === "연결됨", "연결됨 after the repair");
    assert.equal(
      JSON.parse(readFileSync(config, "utf8")).mcpServers.brellowmarsh.command,
      realpathSync(editorBinary),
    );
    assert.equal(await editor.exec(`return !!document.querySelector(".notice.warn");`), false);

    const rows = await editor.exec(
      `return [...document.querySelectorAll(".settings-row b")].map((b) => b.textContent);`,
    );
    const check = rows.indexOf("연결 확인");
    assert.ok(check >= 0, rows.join());
    await editor.exec(
      `[...document.querySelectorAll(".settings-row")].find((r) => r.querySelector("b")?.textContent === "연결 확인").querySelector("button").click();`,
    );
    const line = await until(() => textOf(editor, ".mcp-selftest"), "the self-test line", 20000);
    assert.match(line, /^정상 · 도구 11개 · \d+ms$/);
  } finally {
    await editor.close();
  }
});

// The agent application's registration command may take seconds; the window must answer meanwhile.
test("connecting an agent application keeps the window answering and shows its progress", async () => {
  const sandbox = makeSandbox();
  const bin = join(sandbox.dirs.root, "bin");
  mkdirSync(bin);
  const started = join(sandbox.dirs.root, "started");
  const release = join(sandbox.dirs.root, "release");
  // "mcp add" waits until the test lets it go (at most 20 s, so a blocked window still ends the test).
  writeFileSync(
    join(bin, "claude"),
    `#!/bin/sh
if [ "$1 $2" = "mcp add" ]; then
  : > '${started}'
  i=0
  while [ ! -e '${release}' ] && [ $i -lt 200 ]; do sleep 0.1; i=$((i + 1)); done
fi
exit 0
`,
  );
  chmodSync(join(bin, "claude"), 0o755);
  sandbox.env.PATH = `${bin}:/usr/bin:/bin`;
  const editor = await startEditor({ sandbox });
  const buttons = () =>
    editor.exec(
      `return [...document.querySelectorAll(".mcp-panel [data-target] button")].map((b) => b.textContent + (b.disabled ? " (off)" : ""));`,
    );
  try {
    await editor.settled();
    await openSettings(editor, "설정 · Claude Code 연결");
    await click(editor, '[data-target="claude_code"] button');
    await until(() => existsSync(started), "the registration command started");
    // While it runs, the page answers scripts and has drawn the progress.
    assert.deepEqual(await buttons(), ["연결 중… (off)", "연결 (off)", "연결 (off)", "연결 (off)"]);
    assert.equal(existsSync(release), false);
    writeFileSync(release, "");
    await until(async () => (await buttons())[0] === "연결", "the buttons back");
    await editor.waitFor(`return document.body.textContent.includes("Claude Code 에 연결했습니다.");`);
  } finally {
    writeFileSync(release, "");
    await editor.close();
  }
});

test("the about section's manual check asks the update service and offers the download", async () => {
  const asked = [];
  const server = createServer((req, res) => {
    asked.push(req.url);
    res.setHeader("content-type", "application/json");
    res.end(
      JSON.stringify({
        updateAvailable: true,
        latestVersion: "1.2.0",
        notes: "고침",
        pageUrl: "https://example.test/d",
      }),
    );
  });
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  const sandbox = makeSandbox();
  sandbox.env.BRELLOWMARSH_UPDATE_URL = `http://127.0.0.1:${server.address().port}/api/update/brellowmarsh`;
  const editor = await startEditor({ sandbox });
  try {
    await editor.settled();
    await openSettings(editor, "설정");
    await click(editor, '[data-section="about"]');
    await editor.exec(
      `[...document.querySelectorAll(".settings-row")].find((r) => r.querySelector("b")?.textContent === "업데이트").querySelector(".settings-row-control button:last-child").click();`,
    );
    await until(
      async () => (await textOf(editor, '[data-testid="update-message"]')) === "새 버전 1.2.0 이 나왔어요",
      "the update message",
    );
    assert.deepEqual(asked, ["/api/update/brellowmarsh?version=1.0.0"]);
    assert.ok(
      await editor.exec(
        `return [...document.querySelectorAll("button")].some((b) => b.textContent.trim() === "내려받기");`,
      ),
    );
    // Automation mode: the start-up check never asks by itself.
    assert.equal(await editor.exec(`return localStorage.getItem("bmap.updateInfo");`), null);
  } finally {
    await editor.close();
    server.close();
  }
});
