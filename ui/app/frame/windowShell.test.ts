// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";

type Handler = (scheme: "light" | "dark") => void;

function fakeMatchMedia(matches: boolean) {
  const query = { matches, addEventListener: vi.fn(), removeEventListener: vi.fn() };
  vi.stubGlobal(
    "matchMedia",
    vi.fn(() => query),
  );
  return query;
}

/** The window module as loaded inside a shell that offers the given window object. */
async function loadInShell(win: object) {
  vi.resetModules();
  (window as unknown as Record<string, unknown>).__BM_INTERNALS__ = { window: win };
  return import("./windowShell");
}

afterEach(() => {
  delete (window as unknown as Record<string, unknown>).__BM_INTERNALS__;
  vi.unstubAllGlobals();
  vi.resetModules();
});

describe("watchSystemScheme", () => {
  it("inside the shell follows the desktop's scheme, not the page's own media query", async () => {
    const media = fakeMatchMedia(false);
    let changed: Handler | undefined;
    const unlisten = vi.fn();
    const shell = await loadInShell({
      colorScheme: async () => "dark",
      onColorSchemeChanged: async (h: Handler) => {
        changed = h;
        return unlisten;
      },
    });
    const seen: boolean[] = [];
    const stop = shell.watchSystemScheme((dark) => seen.push(dark));
    await vi.waitFor(() => expect(changed).toBeDefined());
    await vi.waitFor(() => expect(seen).toEqual([true]));
    changed!("light");
    expect(seen).toEqual([true, false]);
    stop();
    expect(unlisten).toHaveBeenCalledOnce();
    changed!("dark");
    expect(seen).toEqual([true, false]);
    expect(media.addEventListener).not.toHaveBeenCalled();
  });

  it("a watch stopped before the shell answered lets go of the subscription when it arrives", async () => {
    const unlisten = vi.fn();
    let subscribed!: (u: () => void) => void;
    const shell = await loadInShell({
      colorScheme: () => new Promise(() => {}),
      onColorSchemeChanged: () => new Promise((r) => (subscribed = r)),
    });
    const stop = shell.watchSystemScheme(() => {});
    stop();
    subscribed(unlisten);
    await vi.waitFor(() => expect(unlisten).toHaveBeenCalledOnce());
  });

  it("outside the shell reads and follows the media query", async () => {
    vi.resetModules();
    const media = fakeMatchMedia(true);
    const { watchSystemScheme } = await import("./windowShell");
    const seen: boolean[] = [];
    const stop = watchSystemScheme((dark) => seen.push(dark));
    expect(seen).toEqual([true]);
    media.matches = false;
    media.addEventListener.mock.calls[0]![1]();
    expect(seen).toEqual([true, false]);
    stop();
    expect(media.removeEventListener).toHaveBeenCalled();
  });
});

describe("window title", () => {
  it("names the open map before the program", async () => {
    const { windowTitleFor } = await import("./windowShell");
    expect(windowTitleFor("여행 계획")).toBe("여행 계획 - 브렐로마시");
    expect(windowTitleFor(null)).toBe("브렐로마시");
  });
});
