import { describe, expect, it } from "vitest";
import { builtinTemplates } from "./builtinTemplates";
import { findMapTheme } from "../../editor/themes/mapThemes";
import { outlineShape, previewShapes, type PreviewShape } from "./previewShapes";

const byId = (id: string) => builtinTemplates.find((t) => t.id === id)!;
type Rect = Extract<PreviewShape, { kind: "rect" }>;
const rects = (shapes: PreviewShape[], role: Rect["role"]) =>
  shapes.filter((s): s is Rect => s.kind === "rect" && s.role === role);
const lines = (shapes: PreviewShape[]) => shapes.flatMap((s) => (s.kind === "path" ? [s.d] : []));

describe("template thumbnails by layout family", () => {
  it("an organisation chart without an outline: root on top, three pills in a row below, no bars", () => {
    const shapes = previewShapes(byId("blank-org"));
    expect(rects(shapes, "root")).toMatchObject([{ x: 62, y: 10, w: 36, h: 12 }]);
    const pills = rects(shapes, "pill");
    expect(pills.map((p) => [p.x, p.y, p.w].map((v) => +v.toFixed(2)))).toEqual([
      [13, 38, 40.67],
      [59.67, 38, 40.67],
      [106.33, 38, 40.67],
    ]);
    expect(rects(shapes, "bar")).toEqual([]);
    // The root is drawn last, over the lines.
    expect(shapes.at(-1)).toMatchObject({ role: "root", fill: findMapTheme("bada").palette.rootFill });
  });

  it("the chain of whys: two branches to the right, the first with three bars, the second none", () => {
    const shapes = previewShapes(byId("why5"));
    expect(rects(shapes, "root")).toMatchObject([{ x: 8, y: 42, w: 34 }]);
    const pills = rects(shapes, "pill");
    expect(pills.map((p) => [p.x, p.y, p.w])).toEqual([
      [62, 24, 30],
      [62, 64, 30],
    ]);
    // Bars of the first branch sit 8 beside its pill, centred on y 28 at a pitch of 5.
    expect(rects(shapes, "bar").map((b) => [b.x, b.y, b.w])).toEqual([
      [100, 21.5, 18],
      [100, 26.5, 18],
      [100, 31.5, 18],
    ]);
    expect(lines(shapes)[0]).toBe("M42 48 C52 48 52 28 62 28");
  });

  it("a mind map puts the first half of the branches right and the rest left, bars outside", () => {
    // brainstorm has five branches without items: three right, two left.
    const shapes = previewShapes(byId("brainstorm"));
    const pills = rects(shapes, "pill");
    expect(pills.map((p) => p.x)).toEqual([110, 110, 110, 22, 22]);
    expect(pills.slice(3).map((p) => p.y + 4)).toEqual([28, 68]);
    expect(rects(shapes, "bar")).toEqual([]);
    const swot = previewShapes(byId("swot"));
    expect(rects(swot, "bar").map((b) => b.x)).toEqual([146, 146, -4, -4]);
  });

  it("timelines and fishbones lay branches alternately above and below a spine, without bars", () => {
    const roadmap = previewShapes(byId("roadmap"));
    expect(rects(roadmap, "root")).toMatchObject([{ x: 6, y: 42, w: 32 }]);
    expect(rects(roadmap, "pill").map((p) => [p.x, p.y])).toEqual([
      [46, 14],
      [73.5, 74],
      [101, 14],
      [128.5, 74],
    ]);
    expect(rects(roadmap, "bar")).toEqual([]);
    expect(lines(roadmap)[1]).toBe("M56.75 22 L56.75 48");
    // Six causes: the fishbone's connectors slant to the spine.
    const cause = previewShapes(byId("cause"));
    expect(rects(cause, "pill")).toHaveLength(6);
    const round = (d: string) => d.replace(/\d+\.\d+/g, (v) => (+v).toFixed(2));
    expect(lines(cause).slice(1, 3).map(round)).toEqual(["M52 22 L58.83 48", "M70.33 74 L77.17 48"]);
  });

  it("verticalTimeline is not matched by the case-sensitive test and draws as a mind map", () => {
    const shapes = previewShapes({ layout: "verticalTimeline", theme: "dancheong" });
    expect(rects(shapes, "root")).toMatchObject([{ x: 62, y: 42, w: 36 }]);
    expect(rects(shapes, "pill")).toHaveLength(4);
  });

  it("an outline without sections counts as four branches; items before the first section do not count", () => {
    expect(outlineShape("# a\n- x\n## b\n  * y\n-z\n## c")).toEqual({ sections: [1, 0] });
    const shapes = previewShapes({ layout: "organizationStructure", theme: "meok", markdown: "# a\n- x" });
    expect(rects(shapes, "pill")).toHaveLength(4);
    expect(rects(shapes, "bar")).toEqual([]);
  });
});
