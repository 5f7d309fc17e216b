// Text measuring sits behind one small interface so that layouts, rendering and history run in tests
// with a fake measurer, while the page measures with the browser's font engine.

const SVG_NS = "http://www.w3.org/2000/svg";

export interface FontSpec {
  family: string;
  size: number;
  weight: string;
  style: string;
}

export interface Measurer {
  /** Width in pixels of one line of text in the font. */
  textWidth(text: string, font: FontSpec): number;
  /** Forgets cached widths, after fonts finished loading. */
  reset?(): void;
  /** Box of an element the embedding program made for a node (custom node content). */
  elementSize?(el: Element): ElementSize;
}

export interface ElementSize {
  width: number;
  height: number;
}

export function fontString(font: FontSpec): string {
  return `${font.style || "normal"} ${font.weight || "normal"} ${font.size}px ${font.family}`;
}

/**
 * Measures with a 2D canvas, which shapes text with the same fonts the SVG uses. Whole-string
 * measuring costs tens of microseconds per text, too slow for maps of thousands of nodes, so a line's
 * width is the sum of its characters' widths (each measured once per font) plus the kerning of
 * neighbouring ASCII pairs (also measured once); other scripts are not kerned by the page's fonts.
 */
export class CanvasMeasurer implements Measurer {
  private ctx: CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D | null = null;
  private font = "";
  private chars = new Map<string, Map<string, number>>();
  private pairs = new Map<string, Map<string, number>>();
  /** Calls of the canvas's own measuring. */
  count = 0;

  private context() {
    if (!this.ctx) {
      this.ctx =
        typeof OffscreenCanvas !== "undefined"
          ? new OffscreenCanvas(1, 1).getContext("2d")
          : document.createElement("canvas").getContext("2d");
    }
    return this.ctx;
  }

  private raw(text: string, key: string): number {
    const ctx = this.context();
    if (!ctx) return 0;
    if (this.font !== key) {
      ctx.font = key;
      this.font = key;
    }
    this.count++;
    return ctx.measureText(text).width;
  }

  private lastFont: FontSpec | null = null;
  private lastKey = "";

  textWidth(text: string, font: FontSpec): number {
    // A node's lines are measured with one font object (font specs are never changed once made):
    // its key is built once.
    if (font !== this.lastFont) {
      this.lastKey = fontString(font);
      this.lastFont = font;
    }
    const key = this.lastKey;
    let chars = this.chars.get(key);
    if (!chars) this.chars.set(key, (chars = new Map()));
    let pairs = this.pairs.get(key);
    if (!pairs) this.pairs.set(key, (pairs = new Map()));
    let width = 0;
    let prev = "";
    for (const ch of text) {
      let w = chars.get(ch);
      if (w === undefined) chars.set(ch, (w = this.raw(ch, key)));
      width += w;
      if (prev && ch.charCodeAt(0) < 128 && prev.charCodeAt(0) < 128) {
        const pair = prev + ch;
        let k = pairs.get(pair);
        if (k === undefined) pairs.set(pair, (k = this.raw(pair, key) - (chars.get(prev) ?? 0) - w));
        width += k;
      }
      prev = ch;
    }
    return width;
  }

  /** The element is laid out off-screen in the page for a moment: only the browser knows its box. */
  elementSize(el: Element): ElementSize {
    const box = document.createElement("div");
    Object.assign(box.style, { position: "fixed", left: "-99999px", top: "0", visibility: "hidden" });
    // An SVG piece only has a box inside an SVG element.
    if (el.namespaceURI === SVG_NS && el.localName !== "svg") {
      const svg = document.createElementNS(SVG_NS, "svg");
      svg.appendChild(el);
      box.appendChild(svg);
    } else box.appendChild(el);
    document.body.appendChild(box);
    const r = el.getBoundingClientRect();
    box.remove();
    el.remove();
    return { width: Math.ceil(r.width), height: Math.ceil(r.height) };
  }

  reset(): void {
    this.chars.clear();
    this.pairs.clear();
    this.font = "";
  }
}

/**
 * Deterministic widths for tests: every UTF-16 unit is 0.6 font sizes wide; records what it measured.
 * Elements measure as the box a test gave them in `boxes`, else 0 × 0.
 */
export class FakeMeasurer implements Measurer {
  texts: string[] = [];
  boxes = new Map<Element, ElementSize>();
  measuredElements: Element[] = [];

  elementSize(el: Element): ElementSize {
    this.measuredElements.push(el);
    return this.boxes.get(el) ?? { width: 0, height: 0 };
  }

  textWidth(text: string, font: FontSpec): number {
    this.texts.push(text);
    return text.length * font.size * 0.6;
  }

  reset(): void {
    this.texts = [];
  }
}
