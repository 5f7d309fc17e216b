// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import type { MindMap } from "../facade/MindMap";
import { createEngine, renderEnd, tree } from "../testing/engineFixture";
import { CanvasMeasurer, FakeMeasurer } from "../utils/measurer";
import type { MindMapNode } from "./MindMapNode";

let engines: MindMap[] = [];
afterEach(() => {
  engines.forEach((m) => m.destroy());
  engines = [];
});

async function open(opt: Record<string, unknown>, measurer = new FakeMeasurer()) {
  const { mindMap } = createEngine(tree(["root", ["a", "b"]]), { measurer, ...opt });
  engines.push(mindMap);
  await renderEnd(mindMap);
  return mindMap;
}

const node = (mm: MindMap, uid: string) => mm.renderer.findNodeByUid(uid)!;
const span = (text: string) => Object.assign(document.createElement("span"), { textContent: text });
const translate = (el: Element | null | undefined) =>
  el
    ?.getAttribute("transform")
    ?.match(/translate\(([-\d.]+),([-\d.]+)\)/)
    ?.slice(1)
    .map(Number);

// First-level nodes: 16 px text at 9.6 px a unit, paddings 15 and 5, a 1 px border.
describe("prefix and postfix elements", () => {
  it("stand before the text and after the attachment, in the row and in the size", async () => {
    const prefix = vi.fn((n: MindMapNode) => (n.isRoot ? null : { el: span("P"), width: 10, height: 30 }));
    const postfix = vi.fn(() => ({ el: span("Q"), width: 6, height: 8 }));
    const mm = await open({ createNodePrefixContent: prefix, createNodePostfixContent: postfix });
    const a = node(mm, "a");
    expect(prefix).toHaveBeenCalledWith(a);
    // text "a": ceil(9.6) = 10 wide, ceil(1.2 · 16) = 20 high; the row is 10 + 2 + 10 + 2 + 6.
    expect(a.content!.rowWidth).toBe(30);
    expect(a.content!.rowHeight).toBe(30);
    expect([a.width, a.height]).toEqual([30 + 30 + 1, 30 + 10 + 1]);

    const row = a.group!.node.querySelector(":scope > g")!;
    const pieces = [...row.children];
    expect(pieces[0].querySelector("foreignObject span")!.textContent).toBe("P");
    expect(pieces[0].querySelector("foreignObject")!.getAttribute("width")).toBe("10");
    // Each piece centred on the tallest one, 2 px apart; the text line stands in the row itself,
    // its top 5 px down (its y is 0.1 font sizes below the top).
    const text = pieces[1];
    expect(text.getAttribute("class")).toBe("mm-text-node-wrap");
    expect([Number(text.getAttribute("x")), Number(text.getAttribute("y"))]).toEqual([12, 5 + 1.6]);
    expect([pieces[0], pieces[2]].map(translate)).toEqual([
      [0, 0],
      [24, 11],
    ]);
    expect(pieces[2].textContent).toBe("Q");
  });

  it("ignore answers without an element", async () => {
    const mm = await open({ createNodePrefixContent: () => ({ width: 50, height: 50 }) });
    expect(node(mm, "a").content!.prefix).toBeNull();
    expect(node(mm, "a").width).toBe(10 + 30 + 1);
  });
});

describe("custom node content", () => {
  it("replaces every piece and gives the node the measured size of its element", async () => {
    const measurer = new FakeMeasurer();
    const made = new Map<string, HTMLElement>();
    const create = (n: MindMapNode) => {
      const el = document.createElement("div");
      el.textContent = `custom ${n.uid}`;
      measurer.boxes.set(el, { width: 120, height: 44 });
      made.set(n.uid, el);
      return el;
    };
    const mm = await open(
      { isUseCustomNodeContent: true, customCreateNodeContent: create, createNodePrefixContent: () => null },
      measurer,
    );
    const a = node(mm, "a");
    expect([a.width, a.height]).toEqual([120, 44]);
    expect(measurer.measuredElements).toContain(made.get("a"));
    const g = a.group!.node;
    expect(g.querySelector(".mm-text-node-wrap")).toBeNull();
    const fo = g.querySelector("foreignObject")!;
    expect(fo.contains(made.get("a")!)).toBe(true);
    expect([fo.getAttribute("width"), fo.getAttribute("height")]).toEqual(["120", "44"]);
    expect(translate(fo.parentElement)).toEqual([0, 0]);
  });

  it("is not used unless switched on", async () => {
    const create = vi.fn(() => document.createElement("div"));
    const mm = await open({ customCreateNodeContent: create });
    expect(create).not.toHaveBeenCalled();
    expect(node(mm, "a").group!.node.querySelector(".mm-text-node-wrap")!.textContent).toBe("a");
  });
});

describe("content added over a node", () => {
  it("is centred over the node and handed back once placed", async () => {
    type Placed = { node: MindMapNode; content: { width: number }; element: Element };
    const placed: Array<{ parent: Element | null; at: number[] | undefined }> = [];
    const handle = vi.fn(({ element }: Placed) =>
      placed.push({ parent: element.parentElement, at: translate(element) }),
    );
    const mm = await open({
      addCustomContentToNode: { create: () => ({ el: span("badge"), width: 20, height: 10 }), handle },
    });
    const a = node(mm, "a");
    const call = handle.mock.calls.find(([arg]) => arg.node === a)!;
    const arg = call[0];
    expect(arg.content.width).toBe(20);
    expect(placed[handle.mock.calls.indexOf(call)]).toEqual({
      parent: a.group!.node,
      at: [(a.width - 20) / 2, (a.height - 10) / 2],
    });
    // It takes no part in the size.
    expect(a.width).toBe(10 + 30 + 1);
  });
});

describe("measuring an element in the page", () => {
  it.each([
    ["a page element", () => document.createElement("div")],
    ["an SVG element", () => document.createElementNS("http://www.w3.org/2000/svg", "rect")],
  ])("lays out %s in the page for the moment it is measured", (_name, make) => {
    const el = make();
    const before = document.body.children.length;
    let inSvg = false;
    el.getBoundingClientRect = () => {
      expect(el.isConnected).toBe(true);
      inSvg = el.parentElement?.localName === "svg";
      return { width: 10.2, height: 5 } as DOMRect;
    };
    expect(new CanvasMeasurer().elementSize(el)).toEqual({ width: 11, height: 5 });
    expect(inSvg).toBe(el.namespaceURI === "http://www.w3.org/2000/svg");
    expect(el.isConnected).toBe(false);
    expect(el.parentNode).toBeNull();
    expect(document.body.children).toHaveLength(before);
  });
});
