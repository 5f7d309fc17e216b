import { describe, expect, it } from "vitest";
import type { Settings } from "./settings/settings";
import { chooseStartupMap, runStartupChain, startStartupReads, type StartupDeps } from "./startupChain";

const list = [
  { id: "newest", title: "newest", updatedAt: 3, nodeCount: 1 },
  { id: "older", title: "older", updatedAt: 2, nodeCount: 1 },
];

describe("the map opened at start", () => {
  it.each([
    ["a map named with --open wins over startup none", { prefs: { startup: "none" } }, list, "x", "x"],
    ["startup none opens nothing", { lastMap: "older", prefs: { startup: "none" } }, list, null, null],
    ["the last map when it is still listed", { lastMap: "older" }, list, null, "older"],
    ["a deleted last map falls back to the newest", { lastMap: "gone" }, list, null, "newest"],
    [
      "any other startup value behaves as last",
      { lastMap: "older", prefs: { startup: "x" } },
      list,
      null,
      "older",
    ],
    ["an empty folder opens nothing", {}, [], null, null],
    ["a failed list still opens the pending map", {}, [], "x", "x"],
  ])("%s", (_name, s, maps, pending, expected) => expect(chooseStartupMap(s, maps, pending)).toBe(expected));
});

function chain(
  settings: Settings,
  pending: string | null,
  fail: { settings?: boolean; list?: boolean } = {},
) {
  let requests = 0;
  const opened: string[] = [];
  const log: string[] = [];
  let onboarded = true;
  const deps: StartupDeps = {
    readSettings: async () => {
      log.push("get_settings");
      if (fail.settings) throw "읽기 실패";
      return settings;
    },
    listMaps: async () => {
      log.push("list_maps");
      if (fail.list) throw "목록 실패";
      return list;
    },
    takePendingOpen: async () => {
      log.push("take_pending_open");
      return pending;
    },
    setMapList: () => log.push("set list"),
    openRequests: () => requests,
    openMap: async (id) => {
      requests++;
      opened.push(id);
      log.push(`open ${id}`);
    },
    readMapAhead: (id) => log.push(`read ahead ${id}`),
    onboard: () => (onboarded = false),
  };
  return { deps, opened, log, ask: (id: string) => void deps.openMap(id), onboarded: () => onboarded };
}

describe("the start-up chain", () => {
  it("sends its reads at once, reads the chosen map ahead and opens it after showing the list", async () => {
    const c = chain({ lastMap: "older", prefs: { onboarded: true } }, null);
    const running = runStartupChain(c.deps);
    // No read waits for another's answer.
    expect(c.log).toEqual(["get_settings", "list_maps", "take_pending_open"]);
    await running;
    expect(c.log.indexOf("read ahead older")).toBeGreaterThan(2);
    expect(c.log.indexOf("set list")).toBeLessThan(c.log.indexOf("open older"));
    expect(c.log.indexOf("read ahead older")).toBeLessThan(c.log.indexOf("open older"));
    expect(c.opened).toEqual(["older"]);
    expect(c.onboarded()).toBe(true);
  });

  it("takes reads sent before it started without reading again", async () => {
    const c = chain({ lastMap: "older", prefs: { onboarded: true } }, null);
    const reads = startStartupReads(c.deps);
    await reads.chosen;
    await runStartupChain(c.deps, c.deps.openRequests(), reads);
    expect(c.log.filter((l) => l === "get_settings" || l === "take_pending_open")).toHaveLength(2);
    expect(c.opened).toEqual(["older"]);
  });

  it("does not replace a map asked for while it ran", async () => {
    const c = chain({ lastMap: "older" }, null);
    const running = runStartupChain(c.deps);
    c.ask("asked");
    await running;
    expect(c.opened).toEqual(["asked"]);
  });

  it("does not replace a map asked for before it started", async () => {
    const c = chain({ lastMap: "older" }, null);
    const before = c.deps.openRequests();
    c.ask("asked");
    await runStartupChain(c.deps, before);
    expect(c.opened).toEqual(["asked"]);
  });

  it("starts with failed reads: onboarding, no list, but the pending map still opens", async () => {
    const c = chain({}, "x", { settings: true, list: true });
    await runStartupChain(c.deps);
    expect(c.onboarded()).toBe(false);
    expect(c.opened).toEqual(["x"]);
  });
});
