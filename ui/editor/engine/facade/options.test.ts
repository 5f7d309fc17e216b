import { describe, expect, it } from "vitest";
import { FakeMeasurer } from "../utils/measurer";
import { buildOptions, updateOptions } from "./options";

describe("building options", () => {
  it("merges given options over the defaults, objects key by key", () => {
    const opt = buildOptions({ expandBtnStyle: { color: "#111" } as never, maxHistoryCount: 300 });
    expect(opt.expandBtnStyle).toEqual({ color: "#111", fill: "#fff", fontSize: 13, strokeColor: "#333333" });
    expect(opt.maxHistoryCount).toBe(300);
    expect(opt.addHistoryTime).toBe(100);
    expect(opt.layout).toBe("logicalStructure");
  });

  it("takes given arrays whole and keeps elements and class instances as they are", () => {
    const measurer = new FakeMeasurer();
    const el = new (class FakeElement {})() as unknown as HTMLElement;
    const list = [{ type: "st", list: [] }];
    const opt = buildOptions({ iconList: list, measurer, el, initRootNodePosition: ["left", "50%"] });
    expect(opt.iconList).toEqual(list);
    expect(opt.measurer).toBe(measurer);
    expect(opt.el).toBe(el);
    expect(opt.initRootNodePosition).toEqual(["left", "50%"]);
  });

  it.each([
    ["mindMap", "mindMap"],
    ["rightFishbone", "rightFishbone"],
    // A name the engine does not draw is kept, so that saving does not rewrite it.
    ["spiral", "spiral"],
    ["", "logicalStructure"],
    [42, "logicalStructure"],
  ])("layout %s becomes %s", (given, expected) => {
    expect(buildOptions({ layout: given as string }).layout).toBe(expected);
  });

  it("replaces an unknown theme with the default one, also on later changes", () => {
    expect(buildOptions({ theme: "nope" }).theme).toBe("default");
    const opt = buildOptions({ maxTag: 3 });
    const next = updateOptions(opt, { theme: "nope", layout: "mindMap" });
    expect(next).toMatchObject({ theme: "default", layout: "mindMap", maxTag: 3 });
  });
});
