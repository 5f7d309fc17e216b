import { describe, expect, it } from "vitest";
import { SettingsStore, type Settings } from "./settings";

// A back end that answers after a turn of the event loop, as the real bridge does.
function fakeBackend(initial: Settings) {
  let stored = structuredClone(initial);
  const writes: Settings[] = [];
  const later = <T>(v: () => T) =>
    new Promise<T>((resolve, reject) =>
      setTimeout(() => {
        try {
          resolve(v());
        } catch (e) {
          reject(e);
        }
      }, 1),
    );
  return {
    writes,
    get stored() {
      return stored;
    },
    failRead: false,
    failWrite: false,
    getSettings() {
      return later(() => {
        if (this.failRead) throw "읽기 실패";
        return structuredClone(stored);
      });
    },
    setSettings(s: Settings) {
      return later(() => {
        if (this.failWrite) throw "저장 실패: 디스크";
        stored = structuredClone(s);
        writes.push(stored);
        return null;
      });
    },
  };
}

describe("settings queue", () => {
  it("two writers started together both keep their change", async () => {
    const backend = fakeBackend({ lastMap: null, pinned: [], prefs: { accent: "blue" } });
    const store = new SettingsStore(backend);
    await Promise.all([
      store.update((s) => {
        s.lastMap = "회의";
      }),
      store.updatePrefs({ onboarded: true }),
      store.update((s) => {
        (s.pinned as string[]).push("계획");
      }),
    ]);
    expect(backend.stored).toEqual({
      lastMap: "회의",
      pinned: ["계획"],
      prefs: { accent: "blue", onboarded: true },
    });
    expect(store.snapshot).toEqual(backend.stored);
  });

  it("a failed write rejects its caller only; the next change still runs on the stored settings", async () => {
    const backend = fakeBackend({ lastMap: "a" });
    const store = new SettingsStore(backend);
    backend.failWrite = true;
    const failed = store.update((s) => {
      s.lastMap = "b";
    });
    const next = store.update((s) => {
      s.pinned = ["c"];
    });
    await expect(failed).rejects.toBe("저장 실패: 디스크");
    backend.failWrite = false;
    // The queued change runs after the failure: whether it sees the failed change depends on the
    // back end, and here the write never reached it.
    await next;
    expect(backend.stored).toEqual({ lastMap: "a", pinned: ["c"] });
  });

  it("a failed read falls back to the page's copy", async () => {
    const backend = fakeBackend({ model: "m" });
    const store = new SettingsStore(backend);
    await store.read();
    backend.failRead = true;
    expect(await store.read()).toEqual({ model: "m" });
    await store.update((s) => {
      s.lastMap = "x";
    });
    expect(backend.stored).toEqual({ model: "m", lastMap: "x" });
  });

  it("the back end's damage flag is told once and never stored as a setting", async () => {
    const backend = fakeBackend({ apiKey: "sk", damaged: true });
    const store = new SettingsStore(backend);
    expect(store.takeDamagedNotice()).toBe(false);
    expect(await store.read()).toEqual({ apiKey: "sk" });
    expect(store.takeDamagedNotice()).toBe(true);
    await store.read();
    expect(store.takeDamagedNotice()).toBe(false);
    await store.update((s) => {
      s.lastMap = "x";
    });
    expect(backend.writes).toEqual([{ apiKey: "sk", lastMap: "x" }]);
  });
});
