import { describe, expect, it, vi } from "vitest";
import {
  checkUpdateCached,
  noticeOf,
  UPDATE_CACHE_MS,
  type UpdateDeps,
  type UpdateReply,
} from "./updateCheck";

function memory(entries: Record<string, string> = {}) {
  const m = new Map(Object.entries(entries));
  return { getItem: (k: string) => m.get(k) ?? null, setItem: (k: string, v: string) => void m.set(k, v), m };
}

function deps(over: Partial<UpdateDeps> & { reply?: UpdateReply | Error } = {}) {
  const storage = memory();
  const check = vi.fn(async () => {
    if (over.reply instanceof Error) throw over.reply;
    return over.reply ?? { updateAvailable: false, latestVersion: "1.0.0", notes: null, pageUrl: null };
  });
  return { storage, check, now: () => 1_000_000_000, desktop: true, ...over } as UpdateDeps & {
    storage: ReturnType<typeof memory>;
    check: typeof check;
  };
}

const NEWER = { updateAvailable: true, latestVersion: "1.2.0", notes: "고침", pageUrl: "https://x.test/d" };

describe("update notice from a reply", () => {
  it.each([
    [NEWER, { latestVersion: "1.2.0", notes: "고침", pageUrl: "https://x.test/d" }],
    [
      { ...NEWER, latestVersion: 2 },
      { latestVersion: "2", notes: "고침", pageUrl: "https://x.test/d" },
    ],
    // An object version would be drawn as "[object Object]" or break the page at every start.
    [{ ...NEWER, latestVersion: { v: 1 } }, null],
    [{ ...NEWER, latestVersion: "1.0.0" }, null],
    [{ ...NEWER, updateAvailable: "yes" }, null],
    [
      { ...NEWER, pageUrl: "javascript:alert(1)" },
      { latestVersion: "1.2.0", notes: "고침", pageUrl: "" },
    ],
    [
      { ...NEWER, pageUrl: "file:///etc/passwd", notes: 3 },
      { latestVersion: "1.2.0", notes: "", pageUrl: "" },
    ],
    [null, null],
    ["text", null],
  ])("%j gives %j", (reply, want) => {
    expect(noticeOf(reply)).toEqual(want);
  });
});

describe("start-up check with its cache", () => {
  it("asks when nothing is cached, stores the reply and the time, and announces a newer version", async () => {
    const d = deps({ reply: NEWER });
    expect(await checkUpdateCached(d)).toMatchObject({ latestVersion: "1.2.0" });
    expect(d.check).toHaveBeenCalledWith("1.0.0");
    expect(d.storage.m.get("bmap.updateCheckedAt")).toBe("1000000000");
    expect(JSON.parse(d.storage.m.get("bmap.updateInfo")!)).toEqual(NEWER);
  });

  it("makes no request within 20 hours and answers from the stored reply", async () => {
    const d = deps();
    d.storage.setItem("bmap.updateCheckedAt", String(1_000_000_000 - UPDATE_CACHE_MS + 1));
    d.storage.setItem("bmap.updateInfo", JSON.stringify(NEWER));
    expect(await checkUpdateCached(d)).toMatchObject({ latestVersion: "1.2.0" });
    d.storage.setItem("bmap.updateInfo", JSON.stringify({ ...NEWER, latestVersion: "1.0.0" }));
    expect(await checkUpdateCached(d)).toBeNull();
    expect(d.check).not.toHaveBeenCalled();
  });

  it.each([["garbage"], ['"12"'], ["null"]])(
    "an unreadable check time %s counts as never checked",
    async (at) => {
      const d = deps();
      d.storage.setItem("bmap.updateCheckedAt", at);
      await checkUpdateCached(d);
      expect(d.check).toHaveBeenCalledTimes(1);
    },
  );

  it("a failed request writes nothing and shows nothing", async () => {
    const d = deps({ reply: new Error("연결 실패") });
    expect(await checkUpdateCached(d)).toBeNull();
    expect(d.storage.m.size).toBe(0);
  });

  it("outside the desktop application stores null and shows nothing", async () => {
    const d = deps({ desktop: false });
    expect(await checkUpdateCached(d)).toBeNull();
    expect(d.check).not.toHaveBeenCalled();
    expect(d.storage.m.get("bmap.updateInfo")).toBe("null");
  });
});
