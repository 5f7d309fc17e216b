// Dialogs in the real window where the desktop shell matters: the onboarding's "AI 연결" hands over
// to the settings page without ending the onboarding for good, and an agent application that cannot
// be connected is reported above the settings page, where the user is looking.
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";
import { keys, makeSandbox, startEditor } from "./webdriver.mjs";

const dialogs = `return [...document.querySelectorAll('[role="dialog"]')].map((e) => e.getAttribute("aria-label"));`;
const drawn = `await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));`;

/** A real click on the button of `scope` whose text is `label`, once there is one. */
async function clickButton(editor, scope, label) {
  await editor.waitFor(
    `document.querySelectorAll("[data-test-click]").forEach((e) => delete e.dataset.testClick);
     const b = [...document.querySelectorAll(${JSON.stringify(scope + " button")})]
       .find((b) => b.textContent === ${JSON.stringify(label)});
     if (b) b.dataset.testClick = "";
     return !!b;`,
  );
  await editor.click(Object.values(await editor.find("[data-test-click]"))[0]);
}

test("'AI 연결' in the onboarding replaces it with the agent settings, and the onboarding is not recorded as done", async () => {
  const editor = await startEditor({ sandbox: makeSandbox({ firstRun: true }) });
  try {
    await editor.settled();
    await editor.waitFor(`return !!document.querySelector(".onboard");`);
    await clickButton(editor, ".onboard", "다음");
    await clickButton(editor, ".onboard", "다음");
    await clickButton(editor, ".onboard", "AI 연결");
    await editor.waitFor(`return !!document.querySelector(".settings-page");`);
    await editor.exec(drawn);
    assert.deepEqual(await editor.exec(dialogs), ["설정"]);
    assert.equal(await editor.text('.ai-tab[aria-selected="true"]'), "AI 앱에 브렐로마시 연결");

    await editor.press(keys.escape);
    await editor.waitFor(`return !document.querySelector(".settings-page");`);
    await editor.exec(drawn);
    assert.deepEqual(await editor.exec(dialogs), []);
    const file = join(editor.dirs.appConfig, "settings.json");
    const stored = existsSync(file) ? JSON.parse(readFileSync(file, "utf8")) : {};
    assert.notEqual(stored.prefs?.onboarded, true);
  } finally {
    await editor.close();
  }
});

test("connecting an agent application that is not installed is reported above the settings page", async () => {
  const sandbox = makeSandbox();
  // A search path without any agent tool on it.
  sandbox.env.PATH = "/usr/bin:/bin";
  const editor = await startEditor({ sandbox });
  try {
    await editor.settled();
    await editor.exec(`window.__bmOpenSettings("claude");`);
    await editor.waitFor(`return !!document.querySelector('[data-target="codex"] button:not(:disabled)');`);
    await editor.click(Object.values(await editor.find('[data-target="codex"] button'))[0]);
    const text = "Codex 가 설치되어 있지 않습니다";
    await editor.waitFor(
      `const el = [...document.querySelectorAll(".dialog-message.error")].find((e) => e.textContent.includes(${JSON.stringify(text)}));
       if (!el) return false;
       const r = el.getBoundingClientRect();
       return el.contains(document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2));`,
      { message: "the connection failure above the settings page" },
    );
    assert.deepEqual(await editor.exec(dialogs), ["설정"]);
    await editor.screenshot("dialog-message-agent-failure.png");
  } finally {
    await editor.close();
  }
});
