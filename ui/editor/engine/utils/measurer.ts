// Text measuring sits behind one small interface so that layouts, rendering and history run in tests
// with a fake measurer, while the page measures with the browser's font engine.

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
}

export function fontString(font: FontSpec): string {
  return `${font.style || "normal"} ${font.weight || "normal"} ${font.size}px ${font.family}`;
}

/** Measures with a 2D canvas, which shapes text with the same fonts the SVG uses. */
export class CanvasMeasurer implements Measurer {
  private ctx: CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D | null = null;
  private font = "";
  private cache = new Map<string, Map<string, number>>();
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

  textWidth(text: string, font: FontSpec): number {
    const key = fontString(font);
    let byText = this.cache.get(key);
    if (!byText) this.cache.set(key, (byText = new Map()));
    const hit = byText.get(text);
    if (hit !== undefined) return hit;
    const ctx = this.context();
    if (!ctx) return 0;
    if (this.font !== key) {
      ctx.font = key;
      this.font = key;
    }
    this.count++;
    const w = ctx.measureText(text).width;
    byText.set(text, w);
    return w;
  }

  reset(): void {
    this.cache.clear();
    this.font = "";
  }
}

/** Deterministic widths for tests: every UTF-16 unit is 0.6 font sizes wide; records what it measured. */
export class FakeMeasurer implements Measurer {
  texts: string[] = [];

  textWidth(text: string, font: FontSpec): number {
    this.texts.push(text);
    return text.length * font.size * 0.6;
  }

  reset(): void {
    this.texts = [];
  }
}
