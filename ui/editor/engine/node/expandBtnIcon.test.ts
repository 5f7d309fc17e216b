// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import type { MindMap } from "../facade/MindMap";
import { createEngine, renderEnd, tree } from "../testing/engineFixture";
import type { NodeRecord } from "../utils/types";

let engines: MindMap[] = [];
afterEach(() => {
  engines.forEach((m) => m.destroy());
  engines = [];
});

const OPEN =
  '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><path id="open-face" d="M0 0h10"/></svg>';
const CLOSE = '<svg viewBox="0 0 10 10"><circle id="close-face" r="4" cx="5" cy="5"/></svg>';

async function button(expand: boolean, opt: Record<string, unknown>) {
  const data: NodeRecord = tree(["root", [["a", ["a1", "a2"]]]]);
  data.children![0].data.expand = expand;
  const { mindMap } = createEngine(data, { alwaysShowExpandBtn: true, expandBtnSize: 18, ...opt });
  engines.push(mindMap);
  await renderEnd(mindMap);
  return mindMap.renderer.findNodeByUid("a")!.group!.node.querySelector(".mm-expand-btn")!;
}

describe("expand button faces from SVG texts", () => {
  it.each([
    ["an expanded node shows the close text", true, { isShowExpandNum: true }, "#close-face"],
    ["a collapsed node without numbers shows the open text", false, { isShowExpandNum: false }, "#open-face"],
  ])("%s", async (_name, expand, opt, face) => {
    const btn = await button(expand, { expandBtnIcon: { open: OPEN, close: CLOSE }, ...opt });
    const svg = btn.querySelector(face)!.closest("svg")!;
    expect([svg.getAttribute("width"), svg.getAttribute("height")]).toEqual(["18", "18"]);
    expect(svg.getAttribute("fill")).toBe("#808080");
    // The built-in plus and minus lines are not drawn.
    expect(btn.querySelector("line")).toBeNull();
  });

  it("keeps the number on a collapsed node when numbers are on", async () => {
    const btn = await button(false, { expandBtnIcon: { open: OPEN, close: CLOSE } });
    expect(btn.querySelector("#open-face")).toBeNull();
    expect(btn.querySelector(".mm-expand-btn-text")!.textContent).toBe("2");
  });

  it.each([
    ["empty", ""],
    ["not SVG", '<img src="x" onerror="window.ran = 1">'],
    ["broken", "<svg><path></svg>"],
  ])("falls back to the built-in face for %s text", async (_name, text) => {
    const btn = await button(true, { expandBtnIcon: { open: text, close: text } });
    expect(btn.querySelector("svg")).toBeNull();
    expect(btn.querySelectorAll("line").length).toBeGreaterThan(0);
    expect(document.querySelector("img")).toBeNull();
  });
});
