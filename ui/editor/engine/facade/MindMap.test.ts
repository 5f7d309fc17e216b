// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { createEngine, renderEnd, tree } from "../testing/engineFixture";
import type { MindMap } from "./MindMap";

let engines: MindMap[] = [];
afterEach(() => {
  engines.forEach((m) => m.destroy());
  engines = [];
});

describe("smoke", () => {
  it("draws", async () => {
    const { mindMap } = createEngine(tree(["root", ["a", "b"]]));
    engines.push(mindMap);
    await renderEnd(mindMap);
    expect(mindMap.renderer.root?.children.length).toBe(2);
    expect(mindMap.el.querySelectorAll(".mm-node").length).toBe(3);
  });
});
