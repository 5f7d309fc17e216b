// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import {
  Lane,
  isDefaultMapId,
  linkTarget,
  mapFingerprint,
  mapLink,
  renameInSettings,
  titleFromRootText,
  withRecent,
} from "./rules";

describe("map fingerprint", () => {
  it("is equal for equal content and differs when key order, layout or theme differ", () => {
    const root = { data: { text: "a", uid: "1" }, children: [] };
    const same = JSON.parse(JSON.stringify(root));
    const reordered = { children: [], data: { uid: "1", text: "a" } };
    const choice = { id: "dancheong", font: "f" };
    const base = mapFingerprint(root, "mindMap", choice);
    expect(mapFingerprint(same, "mindMap", { ...choice })).toBe(base);
    expect(mapFingerprint(reordered, "mindMap", choice)).not.toBe(base);
    expect(mapFingerprint(root, "fishbone", choice)).not.toBe(base);
    expect(mapFingerprint(root, "mindMap", { ...choice, line: "straight" })).not.toBe(base);
  });
});

describe("default map ids", () => {
  it.each([
    ["새 마인드맵", true],
    ["중심 주제 (2)", true],
    ["해결할 문제 (13)", true],
    ["프로젝트 일정", true],
    ["조직 이름", true],
    ["새 마인드맵 (x)", false],
    ["새 마인드맵(2)", false],
    ["새 마인드맵 (2) ", false],
    ["회의", false],
    ["새 마인드맵 사본", false],
  ])("%s → %s", (id, expected) => expect(isDefaultMapId(id)).toBe(expected));
});

describe("title of a save", () => {
  it.each([
    ["  회의 안건 ", "이전", "회의 안건"],
    ["<b>굵은</b> 제목", "이전", "굵은 제목"],
    ["<p> </p>", "이전", "이전"],
    ["   ", "이전", "이전"],
    [undefined, "이전", "이전"],
    ["a < b", "이전", "a < b"],
  ])("%j with title %j → %j", (text, current, expected) =>
    expect(titleFromRootText(text, current)).toBe(expected),
  );
});

describe("recent ids", () => {
  it("keeps each id once, newest first, and the 21st distinct id drops the oldest", () => {
    let recent: string[] = [];
    for (let i = 1; i <= 21; i++) recent = withRecent(recent, `m${i}`);
    expect(recent).toHaveLength(20);
    expect(recent[0]).toBe("m21");
    expect(recent).not.toContain("m1");
    recent = withRecent(recent, "m10");
    expect(recent.slice(0, 2)).toEqual(["m10", "m21"]);
    expect(recent.filter((r) => r === "m10")).toHaveLength(1);
  });
});

describe("renamed id in the settings", () => {
  it("moves the folder assignment, pinned entry and last map, keeping other keys in place", () => {
    const s = {
      docsDir: null,
      lastMap: "새 마인드맵",
      pinned: ["a", "새 마인드맵", "b"],
      prefs: { accent: "blue", mapFolders: { x: "f1", "새 마인드맵": "f2" } },
    };
    const out = renameInSettings(s, "새 마인드맵", "회의", "회의");
    expect(JSON.stringify(out)).toBe(
      JSON.stringify({
        docsDir: null,
        lastMap: "회의",
        pinned: ["a", "회의", "b"],
        prefs: { accent: "blue", mapFolders: { x: "f1", 회의: "f2" } },
      }),
    );
  });

  it("sets the last map when the open map took the new id, and leaves unrelated settings alone", () => {
    expect(renameInSettings({ lastMap: "other" }, "a", "b", "b").lastMap).toBe("b");
    expect(renameInSettings({ lastMap: "other", pinned: null }, "a", "b", "c")).toEqual({
      lastMap: "other",
      pinned: null,
    });
  });
});

describe("link targets", () => {
  it.each([
    [mapLink("회의 (2)"), { kind: "map", id: "회의 (2)" }],
    ["brellowmarsh://map/%E0%A4%A", { kind: "missing" }],
    ["brellowmarsh://map/", { kind: "missing" }],
    ["https://example.org/a", { kind: "url", url: "https://example.org/a" }],
    ["mailto:a@b.c", { kind: "url", url: "mailto:a@b.c" }],
    ["javascript:alert(1)", null],
    ["file:///etc/passwd", null],
    ["ftp://host/x", null],
    [42, null],
  ])("%j", (href, expected) => expect(linkTarget(href)).toEqual(expected));
});

describe("the lane of map operations", () => {
  it("runs one job at a time, what the user asked for before the background jobs still waiting", async () => {
    const lane = new Lane();
    const order: string[] = [];
    let release!: () => void;
    const job = (name: string, wait?: Promise<void>) => async () => {
      order.push(name + " begins");
      await wait;
      order.push(name + " ends");
    };
    const running = lane.run(job("save", new Promise<void>((r) => (release = r))));
    const queued = [lane.run(job("take-in")), lane.run(job("retry"))];
    await Promise.resolve();
    expect(lane.askedWaiting).toBe(false);
    const asked = [lane.runAsked(job("open")), lane.runAsked(job("rename"))];
    expect(lane.askedWaiting).toBe(true);
    const idle = lane.idle();
    release();
    await Promise.all([running, ...queued, ...asked, idle]);
    expect(order).toEqual([
      "save begins",
      "save ends",
      "open begins",
      "open ends",
      "rename begins",
      "rename ends",
      "take-in begins",
      "take-in ends",
      "retry begins",
      "retry ends",
    ]);
    expect(lane.busy).toBe(false);
    expect(lane.askedWaiting).toBe(false);
  });

  it("goes on after a job that fails, which fails only its caller", async () => {
    const lane = new Lane();
    const failed = lane.runAsked(async () => {
      throw new Error("디스크가 가득 찼습니다");
    });
    const next = lane.run(async () => "다음");
    await expect(failed).rejects.toThrow("디스크가 가득 찼습니다");
    expect(await next).toBe("다음");
    await lane.idle();
    expect(lane.busy).toBe(false);
  });
});
