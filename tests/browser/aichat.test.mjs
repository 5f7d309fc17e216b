// The AI dialog and the chat panel in the whole page (browser preview back end), answered by the
// project's loopback Anthropic server: answers stay text, cards apply only on a press and only to
// the map they were asked about, pictures are sent before the text, and failures read as the user
// should see them.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import react from "@vitejs/plugin-react";
import { startEnginePage } from "./enginePage.mjs";
import { startAnthropicServer } from "./anthropicServer.mjs";

const KEY = "sk-ant-chat-secret-5678";
let env;
let anthropic;
before(async () => {
  anthropic = await startAnthropicServer();
  env = await startEnginePage("aichat-page", { plugins: [react()] });
});
after(async () => {
  await env?.close();
  await anthropic?.close();
});

const mapDoc = (id, children = ["첫 가지"]) => ({
  id,
  title: id,
  mtime: 1,
  mindMap: {
    layout: "mindMap",
    root: { data: { text: id }, children: children.map((text) => ({ data: { text }, children: [] })) },
  },
});

async function open(extraSettings = {}) {
  const page = await env.context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.goto(env.url);
  await page.evaluate(
    ({ settings, docs }) => {
      localStorage.clear();
      localStorage.setItem("bmap-mock-settings", JSON.stringify(settings));
      localStorage.setItem("bmap-mock-docs", JSON.stringify(docs));
    },
    {
      settings: {
        lastMap: "가 계획",
        apiKey: KEY,
        prefs: { ai: { use: "claude" }, onboarded: true },
        ...extraSettings,
      },
      docs: { "가 계획": mapDoc("가 계획"), "나 계획": mapDoc("나 계획", ["나의 가지"]) },
    },
  );
  await page.goto(`${env.url}?anthropic=${encodeURIComponent(anthropic.url)}`);
  await page.waitForSelector("body[data-ready='1']");
  await waitTitle(page, "가 계획");
  page.errors = errors;
  return page;
}

const waitTitle = (page, title) =>
  page.waitForFunction((t) => document.querySelector("#bm-title")?.textContent === t, title);

async function openChat(page) {
  await page.keyboard.press("Control+Shift+J");
  await page.waitForSelector(".chat-panel .chat-text");
}

async function say(page, text) {
  await page.fill(".chat-text", text);
  await page.press(".chat-text", "Enter");
}

/** Waits until no answer is coming (the send button is back). */
const answered = (page) => page.waitForSelector(".chat-send[title='보내기 (Enter)']");

/** The open map's saved root, once autosave has written it with `check` true. */
async function savedRoot(page, id, check) {
  const handle = await page.waitForFunction(
    ({ id, check }) => {
      const doc = JSON.parse(localStorage.getItem("bmap-mock-docs") ?? "{}")[id];
      const texts = (n) => [n.data.text, ...(n.children ?? []).map(texts)];
      const root = doc && texts(doc.mindMap.root);
      return root && new Function("root", `return ${check}`)(root) ? root : false;
    },
    { id, check },
  );
  return handle.jsonValue();
}

const pollUntil = async (check, what) => {
  const deadline = Date.now() + 30_000;
  while (!(await check())) {
    assert.ok(Date.now() < deadline, `timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 20));
  }
};

test("an answer shows as text, its card inserts only on a press, and the key stays out of the request text", async () => {
  const page = await open();
  await openChat(page);
  await say(
    page,
    "reply:좋아요 <img src=x onerror=window.__xss=1> **굵게**\\n```map-add\\n- 하나\\n- 둘\\n```",
  );
  await page.waitForSelector(".chat-msg.assistant .answer-card button");
  await answered(page);
  const answer = await page.textContent(".chat-msg.assistant .rich-text");
  assert.equal(answer, "좋아요 <img src=x onerror=window.__xss=1> 굵게");
  assert.equal(await page.textContent(".chat-msg.assistant strong"), "굵게");
  assert.equal(await page.$(".chat-log img"), null);
  assert.equal(await page.evaluate(() => window.__xss), undefined);

  const sent = anthropic.requests.at(-1).body;
  const text = sent.messages.at(-1).content;
  assert.match(text, /<현재 맵>\n- 가 계획\n {2}- 첫 가지\n/);
  assert.match(text, /<앱 안내>\n/);
  assert.ok(!JSON.stringify(sent).includes(KEY), "the key is no part of the prompt or the guide");
  // Nothing reached the map before the press.
  assert.deepEqual(await savedRoot(page, "가 계획", "true"), ["가 계획", ["첫 가지"]]);

  await page.click(".answer-card button:text('맵에 넣기')");
  assert.equal(
    await (await page.waitForSelector(".answer-card-done")).textContent(),
    "주제 2개를 넣었습니다 · Ctrl+Z 로 되돌리기",
  );
  assert.deepEqual(await savedRoot(page, "가 계획", "root.length === 4"), [
    "가 계획",
    ["첫 가지"],
    ["하나"],
    ["둘"],
  ]);

  // The applied mark belongs to this visit of the map: after another map its button is back.
  await page.evaluate(() => window.aichatTest.host.openMap("나 계획"));
  await waitTitle(page, "나 계획");
  await page.waitForSelector(".chat-empty");
  await page.evaluate(() => window.aichatTest.host.openMap("가 계획"));
  await waitTitle(page, "가 계획");
  await page.waitForSelector(".answer-card button:text('맵에 넣기')");

  // A clipboard that refuses is reported, not taken for a copy.
  await page.evaluate(() => {
    navigator.clipboard.writeText = () => Promise.reject(new Error("거부됨"));
  });
  await page.click(".chat-copy");
  assert.equal(
    await (await page.waitForSelector(".error-bar .error-text")).textContent(),
    "복사하지 못했습니다: 거부됨",
  );
  assert.deepEqual(page.errors, []);
});

test("an answer goes to the conversation of the map it was asked about", async () => {
  const page = await open();
  await openChat(page);
  const waiting = anthropic.waitingCount();
  await say(page, "wait:가에 대한 답");
  await pollUntil(() => anthropic.waitingCount() > waiting, "the request to arrive");
  await page.evaluate(() => window.aichatTest.host.openMap("나 계획"));
  await waitTitle(page, "나 계획");
  await page.waitForSelector(".chat-empty");
  anthropic.release();
  await answered(page);
  assert.equal(await page.$(".chat-msg"), null, "the other map's conversation stays empty");

  await page.evaluate(() => window.aichatTest.host.openMap("가 계획"));
  await waitTitle(page, "가 계획");
  await page.waitForSelector(".chat-msg.assistant");
  assert.deepEqual(await page.$$eval(".chat-msg", (els) => els.map((e) => e.textContent)), [
    "wait:가에 대한 답",
    "가에 대한 답",
  ]);
});

test("failures show their Korean text and the question stays without an answer", async () => {
  const page = await open();
  await openChat(page);
  const cases = [
    ["401", "Claude API 키가 올바르지 않습니다. 설정 › AI 에서 확인해 주세요."],
    ["refuse", "이 요청은 AI가 처리할 수 없다고 응답했습니다. 내용을 바꿔 다시 시도해 주세요."],
  ];
  for (const [prompt, message] of cases) {
    await say(page, prompt);
    await answered(page);
    // The message, without the link to the AI settings that a key error brings.
    const error = await page.waitForSelector(".chat-error");
    assert.equal(await error.evaluate((e) => e.firstChild?.textContent), message, prompt);
    assert.equal(!!(await error.$(".link-btn")), prompt === "401", `${prompt}: the link to the AI settings`);
  }
  // Stopping an answer that is still coming.
  await say(page, "hold");
  await page.waitForSelector(".chat-msg.live:has-text('기다리는 중')");
  await page.click(".chat-send[title='멈추기']");
  await answered(page);
  assert.equal(await page.textContent(".chat-error"), "멈췄습니다.");
  assert.deepEqual(
    await page.$$eval(".chat-msg", (els) => els.map((e) => `${e.className}:${e.textContent}`)),
    ["chat-msg user:401", "chat-msg user:refuse", "chat-msg user:hold"],
  );
});

test("five pasted pictures attach four, downscaled to 1600 px, sent before the default question", async () => {
  const page = await open();
  await openChat(page);
  await page.evaluate(async () => {
    const canvas = document.createElement("canvas");
    canvas.width = 2000;
    canvas.height = 1000;
    canvas.getContext("2d").fillRect(0, 0, 50, 50);
    const blob = await new Promise((r) => canvas.toBlob(r, "image/png"));
    const dt = new DataTransfer();
    for (let i = 0; i < 5; i++) dt.items.add(new File([blob], `p${i}.png`, { type: "image/png" }));
    document
      .querySelector(".chat-text")
      .dispatchEvent(new ClipboardEvent("paste", { clipboardData: dt, bubbles: true, cancelable: true }));
  });
  await page.waitForFunction(() => document.querySelectorAll(".chat-attachment img").length === 4);
  const widths = await page.$$eval(".chat-attachment img", (imgs) =>
    Promise.all(imgs.map((i) => i.decode().then(() => [i.naturalWidth, i.naturalHeight]))),
  );
  assert.deepEqual(widths, Array(4).fill([1600, 800]));

  const count = anthropic.requests.length;
  await page.press(".chat-text", "Enter");
  await pollUntil(() => anthropic.requests.length > count, "the request to arrive");
  const content = anthropic.requests[count].body.messages.at(-1).content;
  await answered(page);
  assert.deepEqual(
    content.map((b) => b.type),
    ["image", "image", "image", "image", "text"],
  );
  assert.equal(content[0].source.media_type, "image/jpeg");
  assert.match(content[4].text, /\n\n이 그림을 보고 알려 줘$/);
  assert.equal(await page.textContent(".chat-msg.user .chat-user-text"), "이 그림을 보고 알려 줘");
  assert.equal(await page.$$eval(".chat-msg.user img[alt='첨부한 그림']", (x) => x.length), 4);
});

/** Enter as an input method sends it while a syllable is being composed. */
const composingEnter = (page, selector) =>
  page.$eval(selector, (el) => {
    el.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", isComposing: true, bubbles: true }));
    el.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", keyCode: 229, bubbles: true }));
  });

test("Enter while an input method composes sends nothing, in the chat box and in the topic field", async () => {
  const page = await open();
  await openChat(page);
  const count = anthropic.requests.length;
  await page.fill(".chat-text", "조합 중");
  await composingEnter(page, ".chat-text");
  assert.equal(await page.inputValue(".chat-text"), "조합 중");
  // The chat's key acts outside text fields only.
  await page.evaluate(() => document.activeElement.blur());
  await page.keyboard.press("Control+Shift+J");
  await page.waitForSelector(".chat-panel", { state: "detached" });

  await page.keyboard.press("Control+J");
  await page.waitForSelector(".ai-dialog");
  await page.fill(".ai-dialog input", "reply:# 제주 여행 계획\\n## 일정\\n- 첫날");
  await composingEnter(page, ".ai-dialog input");
  assert.equal(await page.$(".ai-preview"), null);
  assert.equal(anthropic.requests.length, count);

  await page.press(".ai-dialog input", "Enter");
  // The first top heading names the map, whatever the topic.
  await waitTitle(page, "제주 여행 계획");
  await page.waitForSelector(".ai-dialog", { state: "detached" });
  assert.deepEqual(await savedRoot(page, "제주 여행 계획", "true"), ["제주 여행 계획", ["일정", ["첫날"]]]);
});

test("the dialog asks for a topic or material, and restructures only the map it was opened on", async () => {
  const page = await open();
  await page.keyboard.press("Control+J");
  await page.waitForSelector(".ai-dialog");
  const count = anthropic.requests.length;
  await page.click(".ai-dialog .btn.primary");
  assert.equal(await page.textContent(".ai-error"), "주제나 자료를 입력해 주세요");
  assert.equal(anthropic.requests.length, count);

  await page.click("button[role=tab]:text('지금 맵 다시 정리')");
  await page.fill(".ai-dialog input", "reply:# 가 계획\\n## 새 가지");
  await page.click(".ai-dialog .btn.primary:text('다시 정리하기')");
  await page.waitForSelector(".ai-dialog", { state: "detached" });
  assert.deepEqual(await savedRoot(page, "가 계획", "root[1][0] === '새 가지'"), ["가 계획", ["새 가지"]]);
  await page.waitForSelector(".status-text:text('맵을 다시 정리했습니다')");
  const prompt = anthropic.requests.at(-1).body.messages[0].content;
  assert.match(prompt, /추가 요청: reply:.*\n\n<현재 맵>\n- 가 계획\n {2}- 첫 가지\n\n<\/현재 맵>$/);

  // Another map opened while the model answered: nothing is replaced.
  await page.keyboard.press("Control+J");
  await page.click("button[role=tab]:text('지금 맵 다시 정리')");
  const waiting = anthropic.waitingCount();
  await page.fill(".ai-dialog input", "wait:# 나 계획\\n## 덮어쓴 가지");
  await page.click(".ai-dialog .btn.primary:text('다시 정리하기')");
  await pollUntil(() => anthropic.waitingCount() > waiting, "the request to arrive");
  await page.evaluate(() => window.aichatTest.host.openMap("나 계획"));
  await waitTitle(page, "나 계획");
  anthropic.release();
  assert.equal(
    await (await page.waitForSelector(".ai-error")).textContent(),
    "그 맵이 더 이상 열려 있지 않아 바꾸지 않았습니다",
  );
  const docs = await page.evaluate(() => localStorage.getItem("bmap-mock-docs"));
  assert.ok(!docs.includes("덮어쓴 가지"));
});

test("an app-action card lists each action and runs the list only on 실행, reporting what failed", async () => {
  const page = await open();
  await openChat(page);
  const actions = [
    { type: "create_folder", name: "업무" },
    { type: "move_maps", folder: "업무", maps: "나 계획" },
    { type: "rename_map", map: "", title: "빈 이름" },
    3,
  ];
  await say(page, `reply:정리할게요\\n\`\`\`app-action\\n${JSON.stringify(actions)}\\n\`\`\``);
  await page.waitForSelector(".answer-card[data-kind=app-action] button");
  assert.deepEqual(await page.$$eval(".answer-card li", (els) => els.map((e) => e.textContent)), [
    "폴더 만들기: 업무",
    "'업무' 폴더로: 나 계획",
    "맵 이름 바꾸기:  → 빈 이름",
    "알 수 없는 작업: 3",
  ]);
  const before = await page.evaluate(() => localStorage.getItem("bmap-mock-settings"));
  assert.ok(!before.includes("업무"), "nothing runs before the press");
  await page.click(".answer-card button:text('실행')");
  assert.equal(
    await (await page.waitForSelector(".answer-card-done")).textContent(),
    "완료: 폴더 '업무', 1개 맵 → '업무' · 못 한 것: 맵 '' 없음, 모르는 작업 3",
  );
  const saved = JSON.parse(await page.evaluate(() => localStorage.getItem("bmap-mock-settings")));
  const folder = saved.prefs.folders.find((f) => f.name === "업무");
  assert.deepEqual(saved.prefs.mapFolders, { "나 계획": folder.id });
  assert.equal(saved.prefs.ai.use, "claude", "the run kept the rest of the settings");
  assert.ok(
    !JSON.stringify(await page.evaluate(() => localStorage.getItem("bmap-mock-docs"))).includes("빈 이름"),
  );
});
