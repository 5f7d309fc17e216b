// The status bar while the AI works on a topic, in the shipped application: the working message
// stays for as long as the request runs, however long that is, and goes with the answer or the
// failure. The Claude service is stood in for by the browser's own request routing; nothing leaves.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { launchShippedApp, planMap, startWith, topicOf, until, visibleState } from "./shippedApp.mjs";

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
