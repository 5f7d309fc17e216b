// The AI in the shipped application: the status bar's working message while the AI works on a topic
// stays for as long as the request runs and goes with the answer or the failure; a chat card's
// actions that open another map run once and their summary is seen. The Claude service is stood in
// for by the browser's own request routing; nothing leaves.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import {
  launchShippedApp,
  planMap,
  startWith,
  storedDocs,
  topicOf,
  until,
  visibleState,
} from "./shippedApp.mjs";

const WORKING = "'가지 A' 주제를 AI가 넓히는 중…";
let app;
let page;
before(async () => {
  app = await launchShippedApp();
  page = await app.newPage();
});
after(() => app?.close());

async function expandBranchA() {
  await topicOf(page, "가지 A").click();
  await page.click(".rb-tab[data-tab=ai]");
  await page.click('.rb-strip button[title="하위 아이디어 추가"]');
}

test("with no AI connected, the failure takes the working message away", async () => {
  await startWith(page, { docs: [planMap()] });
  await expandBranchA();
  const shown = await until(
    "the failure",
    () => visibleState(page),
    (s) => s.error.includes("사용할 AI가 없습니다"),
  );
  assert.equal(shown.statusLeft, "선택: 가지 A");
});

test("the working message outlasts a message's usual time while the request runs, and goes with its failure", async () => {
  let answer;
  const asked = new Promise((r) => (answer = r));
  await page.route("https://api.anthropic.com/**", (route) => answer(route));
  try {
    await startWith(page, {
      docs: [planMap()],
      settings: { apiKey: "sk-ant-test", prefs: { ai: { use: "claude" } } },
    });
    await page.clock.install();
    await expandBranchA();
    const route = await asked;
    await until(
      "the working message",
      () => visibleState(page),
      (s) => s.statusLeft === WORKING,
    );
    // Past the time an ordinary message stays.
    await page.clock.runFor(10_000);
    assert.equal((await visibleState(page)).statusLeft, WORKING);
    await route.fulfill({
      status: 400,
      contentType: "application/json",
      body: JSON.stringify({ type: "error", error: { type: "invalid_request_error", message: "bad" } }),
    });
    const s = await until(
      "the failure",
      () => visibleState(page),
      (v) => v.error !== "",
    );
    assert.equal(s.statusLeft, "선택: 가지 A", s.error);
  } finally {
    await page.unroute("https://api.anthropic.com/**");
  }
});

const CLAUDE = { apiKey: "sk-ant-test", prefs: { ai: { use: "claude" } } };

/** A streamed answer of the Messages service holding `text`. */
function messagesStream(text) {
  const event = (type, data) => `event: ${type}\ndata: ${JSON.stringify({ type, ...data })}\n\n`;
  return [
    event("message_start", {
      message: {
        id: "m",
        type: "message",
        role: "assistant",
        model: "x",
        content: [],
        stop_reason: null,
        usage: { input_tokens: 1, output_tokens: 0 },
      },
    }),
    event("content_block_start", { index: 0, content_block: { type: "text", text: "" } }),
    event("content_block_delta", { index: 0, delta: { type: "text_delta", text } }),
    event("content_block_stop", { index: 0 }),
    event("message_delta", {
      delta: { stop_reason: "end_turn", stop_sequence: null },
      usage: { output_tokens: 1 },
    }),
    event("message_stop", {}),
  ].join("");
}

test("a chat card's actions that open a new map run once, and their summary is seen", async () => {
  const actions = [
    { type: "new_map", title: "여행 준비" },
    { type: "set_theme", theme: "없는 테마" },
  ];
  const answer = `새 맵을 만들게요.\n\`\`\`app-action\n${JSON.stringify(actions)}\n\`\`\``;
  let asked = 0;
  await page.route("https://api.anthropic.com/**", (route) => {
    asked++;
    return route.fulfill({ status: 200, contentType: "text/event-stream", body: messagesStream(answer) });
  });
  try {
    await startWith(page, { docs: [planMap()], settings: CLAUDE });
    await page.keyboard.press("Control+Shift+J");
    await page.locator(".chat-text").fill("여행 맵을 만들어 줘");
    await page.keyboard.press("Enter");
    const run = page.locator(".answer-card[data-kind=app-action] button", { hasText: "실행" });
    await run.click();
    const summary = "완료: 새 맵 '여행 준비' · 못 한 것: 테마 '없는 테마' 없음";
    await until(
      "the new map open",
      () => visibleState(page),
      (s) => s.title === "여행 준비",
    );
    await until(
      "the summary in the status bar",
      () => visibleState(page),
      (s) => s.statusLeft === summary,
    );

    // Back in the conversation the card was in: it shows what was done, and cannot run again.
    await page.keyboard.press("Control+K");
    await page.fill(".palette input", "계획");
    await page.locator(".palette-row", { hasText: /^계획$/ }).click();
    await until(
      "the first map open",
      () => visibleState(page),
      (s) => s.title === "계획",
    );
    await page.waitForSelector(".answer-card[data-kind=app-action] .answer-card-done");
    assert.equal(
      await page.locator(".answer-card[data-kind=app-action] .answer-card-done").textContent(),
      summary,
    );
    assert.equal(await run.count(), 0);
    const titles = Object.values(await storedDocs(page)).map((d) => d.title);
    assert.equal(titles.filter((t) => t === "여행 준비").length, 1, titles.join());
    assert.equal(asked, 1);
  } finally {
    await page.unroute("https://api.anthropic.com/**");
  }
});
