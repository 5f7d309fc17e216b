// The chat panel and the AI dialog in the real window, with the provider "custom" pointed at a
// loopback OpenAI-compatible server: the request goes through the back end (no Origin header), a
// stop during a slow stream settles at once, and the key stays out of the page's local storage.
// Pictures of both screens, light and dark, are kept for a person to look at.
import { test } from "node:test";
import assert from "node:assert/strict";
import { chmodSync, copyFileSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { keys, makeSandbox, startEditor, writeMapFile } from "./webdriver.mjs";
import { startOpenAiServer } from "./openaiServer.mjs";

const KEY = "sk-custom-secret-9999";
const SHIFT = "\uE008";
const SUMMARY = "이 맵을 세 줄로 요약해 줘";
const node = (text, uid, children = []) => ({ data: { text, uid }, children });
const root = node("주간 계획", "r", [
  node("월요일 회의", "a", [node("안건 정리", "a1"), node("발표 자료", "a2")]),
  node("보고서 마감", "b"),
  node("운동", "c", [node("달리기 5 km", "c1")]),
]);
const ANSWER = [
  "이 맵은 **한 주의 일정**을 세 갈래로 나눕니다.",
  "",
  "- 월요일 회의: 안건과 발표 자료 준비",
  "- 보고서 마감",
  "- 운동: 달리기 5 km",
  "",
  "빠진 것이 있다면 주말 계획입니다.",
  "```map-add",
  "- 주말",
  "  - 장보기",
  "  - 가족 모임",
  "```",
].join("\n");

async function startWith(uiTheme, server, sandbox = makeSandbox()) {
  const { docs, appConfig } = sandbox.dirs;
  writeMapFile(docs, "주간 계획", { layout: "mindMap", root });
  const ai = { use: "custom", bases: { custom: `${server.url}/v1` }, models: { custom: "test-model" } };
  writeFileSync(
    join(appConfig, "settings.json"),
    JSON.stringify({
      uiTheme,
      lastMap: "주간 계획",
      prefs: { onboarded: true, ai: { ...ai, keys: { custom: KEY } } },
    }),
  );
  const editor = await startEditor({ sandbox });
  await editor.setWindowSize(1280, 800);
  await editor.waitFor(`return innerWidth === 1280 && innerHeight === 800;`);
  await editor.settled();
  return editor;
}

const click = async (editor, css) => editor.click(Object.values(await editor.find(css))[0]);

async function openChat(editor) {
  await editor.press([keys.control, SHIFT, "j"]);
  await editor.waitFor(`return document.activeElement?.classList.contains("chat-text");`);
}

function keep(path, name) {
  if (!process.env.BM_SHOTS_DIR) return;
  mkdirSync(process.env.BM_SHOTS_DIR, { recursive: true });
  copyFileSync(path, join(process.env.BM_SHOTS_DIR, name));
}

test("the chat reaches a custom endpoint through the back end, and a stop during a slow stream settles at once", async () => {
  const server = await startOpenAiServer();
  const editor = await startWith("light", server);
  try {
    await openChat(editor);
    await editor.waitFor(`return document.querySelector(".chat-status")?.textContent === "모델 test-model";`);
    await editor.press("hello", keys.enter);
    await editor.waitFor(
      `return document.querySelector(".chat-msg.assistant .rich-text")?.textContent === "답: hello";`,
    );
    const req = server.requests.at(-1);
    assert.equal(req.path, "/v1/chat/completions");
    assert.equal(req.headers.origin, undefined, "sent by the back end, not the page");
    assert.equal(req.headers.authorization, `Bearer ${KEY}`);
    assert.equal(req.body.model, "test-model");
    assert.equal(req.body.messages[0].role, "system");
    assert.match(req.body.messages.at(-1).content, /<현재 맵>\n- 주간 계획\n/);

    await editor.press("slow", keys.enter);
    await editor.waitFor(`return document.querySelector(".chat-msg.live")?.textContent.includes("천천히");`);
    const closedBefore = server.closed.length;
    await click(editor, ".chat-send[title='멈추기']");
    // The page does not wait for the stream: it is ready again while the server still holds it.
    await editor.waitFor(
      `return document.querySelector(".chat-error")?.textContent === "멈췄습니다." &&
        !!document.querySelector(".chat-send[title='보내기 (Enter)']");`,
      { timeout: 2000 },
    );
    const deadline = Date.now() + 5000;
    while (server.closed.length === closedBefore) {
      assert.ok(Date.now() < deadline, "the back end closed the stream after the stop");
      await new Promise((r) => setTimeout(r, 20));
    }
    const stored = await editor.exec(
      `return Object.keys(localStorage).map((k) => k + "=" + localStorage.getItem(k)).join("\\n");`,
    );
    assert.ok(!stored.includes(KEY), "the key is in no local storage value");
  } finally {
    await editor.close();
    await server.close();
  }
});

// A signed-in Claude Code of the test's own, first on PATH: it keeps each prompt it is given and
// answers with a fixed text in the tool's streamed form.
function fakeClaude(sandbox) {
  const bin = join(sandbox.dirs.root, "bin");
  const prompts = join(sandbox.dirs.root, "prompts");
  mkdirSync(prompts, { recursive: true });
  mkdirSync(bin, { recursive: true });
  const answer = (text) =>
    JSON.stringify({
      type: "stream_event",
      event: { type: "content_block_delta", delta: { type: "text_delta", text } },
    });
  writeFileSync(
    join(bin, "claude"),
    [
      "#!/bin/sh",
      'case "$1" in',
      '  --version) echo "2.1.0 (Claude Code)"; exit 0 ;;',
      `  auth) echo '{"loggedIn":true,"authMethod":"claude.ai","email":"kim@example.com"}'; exit 0 ;;`,
      "  -p) ;;",
      // Registration checks and the like: nothing to answer.
      "  *) exit 0 ;;",
      "esac",
      `/bin/cat > "$(/bin/mktemp "${prompts}/prompt.XXXXXX")"`,
      `echo '${answer("로그인 답")}'`,
      `echo '${JSON.stringify({ type: "result", is_error: false, result: "로그인 답" })}'`,
      "",
    ].join("\n"),
  );
  chmodSync(join(bin, "claude"), 0o755);
  sandbox.env.PATH = `${bin}:${sandbox.env.PATH}`;
  return () => readdirSync(prompts).map((f) => readFileSync(join(prompts, f), "utf8"));
}

test("with no provider chosen, a signed-in Claude Code serves the chat and gets the conversation as a transcript", async () => {
  const sandbox = makeSandbox();
  const prompts = fakeClaude(sandbox);
  const { docs, appConfig } = sandbox.dirs;
  writeMapFile(docs, "주간 계획", { layout: "mindMap", root });
  // A key of another provider that must reach neither the tool nor the page's storage.
  writeFileSync(
    join(appConfig, "settings.json"),
    JSON.stringify({ lastMap: "주간 계획", prefs: { onboarded: true, ai: { keys: { openai: KEY } } } }),
  );
  const editor = await startEditor({ sandbox });
  try {
    await editor.settled();
    await openChat(editor);
    await editor.waitFor(
      `return document.querySelector(".chat-status")?.textContent === "Claude Code 사용 중" &&
        document.querySelector("option[value=claude-code]")?.textContent === "Claude Code ✓";`,
      { timeout: 10000 },
    );
    await editor.press("first", keys.enter);
    await editor.waitFor(`return document.querySelectorAll(".chat-msg.assistant").length === 1;`, {
      timeout: 10000,
    });
    await editor.press("second", keys.enter);
    await editor.waitFor(`return document.querySelectorAll(".chat-msg.assistant").length === 2;`, {
      timeout: 10000,
    });
    assert.equal(await editor.text(".chat-msg.assistant .rich-text"), "로그인 답");
    const sent = prompts();
    assert.equal(sent.length, 2);
    const transcript = sent.find((p) => p.includes("<대화>"));
    assert.ok(transcript, "the second prompt carries the conversation");
    assert.match(transcript, /<대화>\n사용자: first\n\n도우미: 로그인 답\n\n사용자: <앱 안내>/);
    assert.match(transcript, /second\n<\/대화>\n\n위 대화의 마지막 사용자 말에 도우미로서 답하세요\./);
    assert.ok(!sent.some((p) => p.includes(KEY)), "no key in what the tool was given");
    const stored = await editor.exec(
      `return Object.keys(localStorage).map((k) => k + "=" + localStorage.getItem(k)).join("\\n");`,
    );
    assert.ok(!stored.includes(KEY), "the key is in no local storage value");
  } finally {
    await editor.close();
  }
});

for (const uiTheme of ["light", "dark"]) {
  test(`pictures of the chat panel and the AI dialog in the ${uiTheme} theme`, async () => {
    const server = await startOpenAiServer({ answers: { [SUMMARY]: ANSWER } });
    const editor = await startWith(uiTheme, server);
    try {
      await openChat(editor);
      await click(editor, ".chat-chips .chip");
      await editor.waitFor(`return !!document.querySelector(".answer-card .btn");`);
      await editor.waitFor(`return !!document.querySelector(".chat-send[title='보내기 (Enter)']");`);
      keep(await editor.screenshot(`aichat-chat-${uiTheme}.png`), `aichat-chat-${uiTheme}.png`);

      await editor.press([keys.control, "j"]);
      await editor.waitFor(`return !!document.querySelector(".ai-dialog .chip");`);
      await click(editor, ".ai-dialog .chip:last-child");
      await editor.waitFor(
        `return document.querySelector(".ai-dialog input")?.value === "제주도 3박 4일 여행";`,
      );
      keep(await editor.screenshot(`aichat-dialog-${uiTheme}.png`), `aichat-dialog-${uiTheme}.png`);
    } finally {
      await editor.close();
      await server.close();
    }
  });
}
