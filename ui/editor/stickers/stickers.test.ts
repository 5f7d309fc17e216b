// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { createEngine, renderEnd } from "../engine/testing/engineFixture";
import type { MindMap } from "../engine/facade/MindMap";
import { glyphPath, stickerGlyph, stickerGroups, stickerIconList, stickerSvg } from "./stickers";

describe("sticker table", () => {
  it("has 60 unique keys in four groups of 15, each with a glyph; the icon group follows that order", () => {
    const keys = stickerGroups.flatMap((g) => g.items.map((s) => s.key));
    expect(stickerGroups.map((g) => g.items.length)).toEqual([15, 15, 15, 15]);
    expect(new Set(keys).size).toBe(60);
    for (const k of keys) expect(stickerGlyph(k)?.path, k).toMatch(/^[Mm]/);
    const group = stickerIconList();
    expect(group).toBe(stickerIconList());
    expect([group.name, group.type]).toEqual(["스티커", "st"]);
    expect(group.list.map((i) => i.name)).toEqual(keys);
  });

  it("gives SVG text in the sticker's colour, and nothing for a key outside the table", () => {
    const svg = new DOMParser().parseFromString(stickerSvg("star"), "image/svg+xml").documentElement;
    expect(svg.getAttribute("viewBox")).toBe("0 0 20 20");
    expect([svg.getAttribute("width"), svg.getAttribute("fill")]).toEqual(["1em", "#E39B12"]);
    expect(svg.querySelectorAll("path")).toHaveLength(1);
    expect(stickerSvg("nope")).toBe("");
    expect(stickerSvg("__proto__")).toBe("");
  });

  it("takes only path data from a glyph file", () => {
    expect(glyphPath('<svg><path d="M1 2h3z"/></svg>')).toBe("M1 2h3z");
    expect(glyphPath('<svg><path d="M1 2" onload="x"/></svg>')).toBe("M1 2");
    expect(glyphPath('<svg><path d="M1&quot;/><script>"/></svg>')).toBe("");
  });
});

describe("stickers in the engine", () => {
  let mm: MindMap | null = null;
  afterEach(() => mm?.destroy());

  const widthOf = async (icon: string[]) => {
    ({ mindMap: mm } = createEngine(
      { data: { text: "a", uid: "a", icon }, children: [] },
      { iconList: [stickerIconList()] },
    ));
    await renderEnd(mm);
    const root = mm.renderer.root!;
    const width = root.width;
    const paths = [...root.group!.node.querySelectorAll("path")].map((p) => p.getAttribute("fill"));
    const stored = mm.getData()!.data.icon;
    mm.destroy();
    mm = null;
    return { width, paths, stored };
  };

  it("draws a sticker as its path in its colour; an unknown key takes no room and stays in the data", async () => {
    const known = await widthOf(["st_star", "priority_1"]);
    const withUnknown = await widthOf(["st_star", "st_nope", "priority_1"]);
    const none = await widthOf([]);
    expect(withUnknown.width).toBe(known.width);
    expect(known.width).toBeGreaterThan(none.width);
    expect(withUnknown.paths).toContain("#e39b12");
    expect(withUnknown.stored).toEqual(["st_star", "st_nope", "priority_1"]);
  });
});
