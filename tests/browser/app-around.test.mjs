// Around the map in the shipped page (build/page on the browser preview back end): closing a map
// takes the side panel with it, folder changes whose settings write fails say so, and a chat card
// applies once however quickly it is pressed. The chat's Claude requests are answered by the
// project's loopback stand-in through the browser's request routing; nothing leaves the machine.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { launchShippedApp, startWith, storedSettings } from "./shippedApp.mjs";
import { startAnthropicServer } from "./anthropicServer.mjs";

let app;
let anthropic;
before(async () => {
  anthropic = await startAnthropicServer();
  app = await launchShippedApp();
  // The Claude route of the page goes to the loopback stand-in.
  await app.context.route("https://api.anthropic.com/**", async (route) => {
    const req = route.request();
    if (req.method() === "OPTIONS") {
      await route.fulfill({
        status: 204,
        headers: {
          "access-control-allow-origin": "*",
          "access-control-allow-headers": "*",
          "access-control-allow-methods": "POST, OPTIONS",
        },
      });
      return;
    }
    const url = new URL(req.url());
    const res = await fetch(anthropic.url + url.pathname + url.search, {
      method: req.method(),
      headers: { "content-type": "application/json" },
      body: req.postData() ?? undefined,
    });
    await route.fulfill({
      status: res.status,
      headers: Object.fromEntries(res.headers),
      body: Buffer.from(await res.arrayBuffer()),
    });
  });
});
after(async () => {
  await app?.close();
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

const FOLDER_ID = "f-trip";

/** A fresh page over two maps, "가 계획" open and filed nowhere, with one folder "여행". */
async function open(extra = {}) {
  const page = await app.newPage();
  await startWith(page, {
    asStored: true,
    settings: {
      lastMap: "가 계획",
      apiKey: "sk-ant-test",
      prefs: { ai: { use: "claude" }, onboarded: true, folders: [{ id: FOLDER_ID, name: "여행" }] },
      ...extra,
    },
    docs: [mapDoc("가 계획"), mapDoc("나 계획")],
  });
  await waitTitle(page, "가 계획");
  return page;
}

const waitTitle = (page, title) =>
  page.waitForFunction((t) => document.querySelector("#bm-title")?.textContent === t, title);

/** From now on every settings write of the preview back end fails. */
const failSettingsWrites = (page) =>
  page.evaluate(() => {
    const set = Storage.prototype.setItem;
    Storage.prototype.setItem = function (key, value) {
      if (key === "bmap-mock-settings") throw new Error("디스크가 가득 찼습니다");
      return set.call(this, key, value);
    };
  });

/** Two presses within one turn of the page, as a quick double press reaches it. */
const pressTwice = (page, selector) =>
  page.evaluate((sel) => {
    const b = document.querySelector(sel);
    b.click();
    b.click();
  }, selector);

test("closing a map closes the side panel, so it does not come back with the next map", async () => {
  const page = await open();
  await page.keyboard.press("Control+Shift+J");
  await page.waitForSelector(".side-panel .chat-panel");
  await page.evaluate(() => document.activeElement?.blur?.());
  await page.keyboard.press("Control+w");
  await page.waitForFunction(() => document.querySelector("#bm-title")?.textContent === "브렐로마시");
  await page.click(".map-row[data-map-id='나 계획']");
  await waitTitle(page, "나 계획");
  await page.waitForFunction(() => window.__bmSettled?.());
  assert.equal(await page.$(".side-panel"), null, "the panel stays closed with the next map");
  assert.equal(await page.evaluate(() => localStorage.getItem("bmap.panel")), "false");
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("deleting a folder or dropping a map on it says it failed when the settings write failed", async () => {
  const page = await open({ prefs: { onboarded: true, folders: [{ id: FOLDER_ID, name: "여행" }] } });
  await failSettingsWrites(page);

  // A drop of a listed map onto the folder's section.
  await page.evaluate((folder) => {
    const section = document.querySelector(`[data-section="f:${folder}"]`);
    const data = new DataTransfer();
    data.setData("application/x-bmap", "가 계획");
    section.dispatchEvent(new DragEvent("drop", { dataTransfer: data, bubbles: true, cancelable: true }));
  }, FOLDER_ID);
  const error = await page.waitForSelector(".error-bar .error-text");
  assert.equal(await error.textContent(), "맵을 폴더로 옮기지 못했습니다: 디스크가 가득 찼습니다");
  assert.notEqual(await page.textContent(".status-left").catch(() => ""), "'여행' 폴더로 옮겼습니다");
  await page.click(".error-bar button");

  // The folder's menu: 폴더 지우기.
  await page.click(`[data-section="f:${FOLDER_ID}"] .nav-section-head`, { button: "right" });
  await page.getByText("폴더 지우기 (맵은 그대로)").click();
  await page.waitForFunction(
    () =>
      document.querySelector(".error-bar .error-text")?.textContent ===
      "'여행' 폴더를 지우지 못했습니다: 디스크가 가득 찼습니다",
  );
  const status = await page.evaluate(() => document.querySelector(".status-left")?.textContent ?? "");
  assert.ok(!status.includes("폴더를 지웠습니다"), status);
  assert.deepEqual((await storedSettings(page)).prefs.folders, [{ id: FOLDER_ID, name: "여행" }]);
  assert.deepEqual(page.errors, []);
  await page.close();
});

async function askChat(page, answer) {
  await page.keyboard.press("Control+Shift+J");
  await page.waitForSelector(".chat-panel .chat-text");
  await page.fill(".chat-text", "reply:" + answer.replace(/\n/g, "\\n"));
  await page.press(".chat-text", "Enter");
  await page.waitForSelector(".chat-send[title='보내기 (Enter)']");
  await page.waitForSelector(".chat-msg.assistant .answer-card button");
}

test("a chat card applies once, however quickly it is pressed twice", async () => {
  const page = await open();
  await askChat(page, "넣을게요\n```map-add\n- 하나\n```");
  await pressTwice(page, ".answer-card button");
  await page.waitForSelector(".answer-card-done");
  // Once the insertion is saved and nothing waits, a second insertion would be in the file too.
  await page.waitForFunction(() => {
    const doc = JSON.parse(localStorage.getItem("bmap-mock-docs"))["가 계획"];
    return doc.mindMap.root.children.some((c) => c.data.text === "하나") && window.__bmSettled?.();
  });
  const texts = await page.evaluate(() =>
    JSON.parse(localStorage.getItem("bmap-mock-docs"))["가 계획"].mindMap.root.children.map(
      (c) => c.data.text,
    ),
  );
  assert.deepEqual(texts, ["첫 가지", "하나"]);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("the chat's app actions make one folder, open its section, and delete as the list does", async () => {
  const page = await open();
  const actions = [
    { type: "create_folder", name: "회의록" },
    { type: "delete_folder", name: "여행" },
  ];
  await askChat(page, "정리할게요\n```app-action\n" + JSON.stringify(actions) + "\n```");
  await pressTwice(page, ".answer-card button");
  await page.waitForSelector(".answer-card-done");
  assert.equal(await page.textContent(".answer-card-done"), "완료: 폴더 '회의록', 폴더 '여행' 지움");
  const folders = (await storedSettings(page)).prefs.folders;
  assert.deepEqual(
    folders.map((f) => f.name),
    ["회의록"],
  );
  // The new folder's section is open: it shows its empty text rather than nothing.
  await page.waitForSelector(`[data-section="f:${folders[0].id}"] .nav-empty`);
  await page.waitForFunction(() =>
    document
      .querySelector(".status-left")
      ?.textContent?.includes("'여행' 폴더를 지웠습니다 · 안의 맵은 '정리 안 된 맵'으로 옮겼어요"),
  );
  assert.deepEqual(page.errors, []);
  await page.close();
});
