import { expect, it, vi } from "vitest";
import { SettingsStore, type Settings } from "../settings/settings";
import { createHelpMap, helpMapMarkdown } from "./helpMap";

it("the help map's outline: the title, six sections with their items, quotes kept, no final line feed", () => {
  const lines = helpMapMarkdown.split("\n");
  expect(lines[0]).toBe("# 브렐로마시 사용법");
  expect(lines.filter((l) => l.startsWith("## ")).map((l) => l.slice(3))).toEqual([
    "주제 만들기",
    "꾸미기",
    "보기",
    "Claude와 함께",
    "안전하게",
    "더 알아보기",
  ]);
  expect(lines.filter((l) => l.startsWith("- "))).toHaveLength(19);
  expect(lines).toContain('- "이 회의록을 브렐로마시로 정리해 줘"');
  expect(helpMapMarkdown.endsWith("\n")).toBe(false);
});

function fakeSettings(stored: Settings, failWrite = false) {
  const writes: Settings[] = [];
  const store = new SettingsStore({
    getSettings: async () => structuredClone(stored),
    setSettings: async (s) => {
      if (failWrite) throw new Error("disk full");
      writes.push(s);
      stored = s;
    },
  });
  return { store, writes };
}

it.each([
  ["skipping", false, 0],
  ["finishing", true, 1],
])("%s records onboarded over the newest settings, keeping their other keys", async (_w, open, maps) => {
  // The stored settings changed since the page read them: the write starts from the stored ones.
  const { store, writes } = fakeSettings({ apiKey: "k", prefs: { accent: "#fff" } });
  const createNewMap = vi.fn(async () => "id");
  const closeDialog = vi.fn();
  await createHelpMap({ settings: store, createNewMap, closeDialog }, open);
  expect(closeDialog).toHaveBeenCalledOnce();
  expect(writes).toEqual([{ apiKey: "k", prefs: { accent: "#fff", onboarded: true } }]);
  expect(createNewMap).toHaveBeenCalledTimes(maps);
  if (open)
    expect(createNewMap).toHaveBeenCalledWith("브렐로마시 사용법", helpMapMarkdown, "mindMap", "dancheong");
});

it("a failed settings write still opens the help map", async () => {
  const { store } = fakeSettings({}, true);
  const createNewMap = vi.fn(async () => "id");
  await createHelpMap({ settings: store, createNewMap, closeDialog: () => {} }, true);
  expect(createNewMap).toHaveBeenCalledOnce();
});
