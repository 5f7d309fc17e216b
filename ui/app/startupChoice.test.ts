import { describe, expect, it } from "vitest";
import { chooseStartupMap } from "./startupChoice";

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
