import { describe, expect, it } from "vitest";
import { defaultTheme } from "../theme/defaultTheme";
import { Style } from "../theme/Style";
import { buildOptions } from "../facade/options";
import { FakeMeasurer } from "../utils/measurer";
import type { NodeData } from "../utils/types";
import { MAX_SHOWN_TEXT_LENGTH } from "../utils/constants";
import type { FontSpec, Measurer } from "../utils/measurer";
import { measureNodeContent, measureText } from "./content";
import { generateColorByContent, mt19937First } from "./tagColor";

const opt = buildOptions({ textAutoWrapWidth: 320 });

function measure(data: NodeData, layer = 2, shape = "rectangle") {
  const m = new FakeMeasurer();
  const style = new Style(
    { layerIndex: layer, isGeneralization: false, getData: () => data, parent: null },
    () => defaultTheme,
  );
  return measureNodeContent(data, style, shape, opt, defaultTheme, m);
}

// Fake widths: 0.6 font sizes per unit, so 14 px text is 8.4 px a unit and 16 px text 9.6.
describe("node content and size", () => {
  it("gives a short line its own width and the node its paddings", () => {
    const c = measure({ text: "abcde" });
    expect(c.text.lines).toEqual(["abcde"]);
    expect(c.text.width).toBe(42);
    expect(c.text.height).toBe(17);
    expect([c.width, c.height]).toEqual([42 + 30, 17 + 10]);
  });

  it("wraps a long line at the wrap width", () => {
    const c = measure({ text: "x".repeat(84) }); // 705.6 px wide
    expect(c.text.lines.map((l) => l.length)).toEqual([38, 38, 8]);
    expect(c.text.width).toBeLessThanOrEqual(320);
    expect(c.text.isMultiLine).toBe(true);
  });

  it("drops one trailing empty line and keeps empty lines inside", () => {
    expect(measure({ text: "a\n" }).text.lines).toEqual(["a"]);
    const c = measure({ text: "a\n\nb" });
    expect(c.text.lines).toEqual(["a", "\ufeff", "b"]);
    expect(c.text.height).toBe(Math.ceil(3 * 1.2 * 14));
  });

  it("gives an empty text one line's height and twice the padding as width", () => {
    const c = measure({ text: "" });
    expect(c.text.lines).toEqual(["\ufeff"]);
    expect([c.width, c.height]).toEqual([30, 17 + 10]);
  });

  it("lays icons, text and tags in one row with 2 px between pieces", () => {
    const c = measure({ text: "ab", icon: ["priority_1", "progress_3"] });
    // 20 + 2 + 20 + 2 + 16.8 → the text block is ceil(16.8) = 17 wide.
    expect(c.rowWidth).toBe(20 + 2 + 20 + 2 + 17);
    expect(c.rowHeight).toBe(20);
  });

  it("draws at most maxTag tags, bottom tags below the row", () => {
    const tags = ["a", "b", "c", "d", "e", "f"];
    expect(measure({ text: "t", tag: tags }).tags).toHaveLength(5);
    const c = measure({ text: "t", tag: ["abc"], tagPlacement: "bottom" });
    // tag text 3 × 7.2 = 21.6 + 16 padding
    expect(c.tagsWidth).toBeCloseTo(37.6);
    expect(c.textContentWidth).toBeCloseTo(37.6);
    expect(c.textContentHeight).toBe(17 + 2 + 20);
  });

  it.each([
    [{ width: 400, height: 400 }, [100, 100]],
    [{ width: 400, height: 400, custom: true }, [400, 400]],
    [{ width: 100, height: 50 }, [100, 50]],
    [{ width: 800, height: 100 }, [200, 25]],
  ])("shows a picture of %j at %j", (imageSize, size) => {
    const c = measure({ text: "", image: "data:image/png;base64,AAAA", imageSize });
    expect([c.img?.width, c.img?.height]).toEqual(size);
  });

  it("stacks a picture above the row with the picture margin", () => {
    const c = measure({
      text: "abcde",
      image: "data:image/png;base64,AAAA",
      imageSize: { width: 100, height: 50 },
    });
    expect([c.width, c.height]).toEqual([100 + 30, 50 + 5 + 17 + 10]);
  });

  it("adds the shape padding and the border to the size", () => {
    const c = measure({ text: "abcde", borderWidth: 2 }, 2, "diamond");
    expect([c.width, c.height]).toEqual([42 + 30 + 42 + 2, 17 + 10 + 17 + 2]);
  });

  it.each([
    ["javascript:alert(1)", false],
    ["JAVASCRIPT:alert(1)", false],
    ["data:text/html,x", false],
    ["https://example.com", true],
    ["mailto:a@b.c", true],
    ["tel:123", true],
    ["brellowmarsh://map/abc", true],
    ["brellowmarsh://other", false],
  ])("draws a link piece for %s: %s", (url, drawn) => {
    expect(measure({ text: "a", hyperlink: url }).link !== null).toBe(drawn);
  });

  it.each([
    ["data:image/png;base64,AAAA", "picture"],
    ["blob:http://127.0.0.1/x", "picture"],
    ["https://example.com/a.png", "placeholder"],
    [" HTTP://example.com/a.png", "placeholder"],
    ["javascript:alert(1)", "nothing"],
    ["file:///etc/a.png", "nothing"],
  ])("shows for a picture from %s: %s", (url, shown) => {
    const { img } = measure({ text: "a", image: url, imageSize: { width: 10, height: 10 } });
    expect(img === null ? "nothing" : img.web ? "placeholder" : "picture").toBe(shown);
  });

  it("makes a web picture's placeholder its size or larger, with the address cut to its width", () => {
    const url = "https://example.com/" + "x".repeat(200) + ".png";
    const big = measure({ text: "", image: url, imageSize: { width: 200, height: 100 } }).img!;
    expect([big.width, big.height]).toEqual([200, 100]);
    const [label, address] = big.web!.lines;
    expect(label).toBe("웹 그림 · 불러오지 않음");
    expect(address.endsWith("…") && url.startsWith(address.slice(0, -1))).toBe(true);
    // 12 px text is 7.2 px a unit: the address fills the width less two 8 px paddings.
    expect(address.length * 7.2).toBeLessThanOrEqual(200 - 16);
    expect((address.length + 1) * 7.2).toBeGreaterThan(200 - 16);
    // A tiny picture's place still holds the two lines.
    const small = measure({
      text: "",
      image: "https://a.b/c.png",
      imageSize: { width: 10, height: 10 },
    }).img!;
    expect(small.web!.lines[1]).toBe("https://a.b/c.png");
    expect(small.height).toBeGreaterThanOrEqual(2 * 1.2 * 12);
    expect(small.width).toBeGreaterThanOrEqual(12 * 7.2);
  });

  it("measures a rich text by its plain text", () => {
    const c = measure({ text: "<p><b>ab</b></p><p>c</p>", richText: true });
    expect(c.text.lines).toEqual(["ab", "c"]);
  });
});

// Widths that differ per unit (wide letters, narrow marks), and a count of the units measured.
class UnevenMeasurer implements Measurer {
  units = 0;
  textWidth(text: string, font: FontSpec): number {
    this.units += text.length;
    let w = 0;
    for (let i = 0; i < text.length; i++) w += (text.charCodeAt(i) % 7) + font.size * 0.2;
    return w;
  }
}

// The greedy break as defined: units are added one at a time while the line stays within the width.
function greedyLines(line: string, max: number, m: Measurer, font: FontSpec): string[] {
  const out: string[] = [];
  let cur = "";
  for (const unit of line.split("")) {
    if (cur !== "" && m.textWidth(cur + unit, font) > max) {
      out.push(cur);
      cur = unit;
    } else cur += unit;
  }
  return [...out, cur];
}

describe("long texts", () => {
  const font = { family: "sans-serif", size: 14, weight: "normal", style: "normal" };
  const wrap = (text: string, m: Measurer, width = 320) =>
    measureText({ text }, font, { textAutoWrapWidth: width }, m).lines;

  it.each([
    ["mixed widths", "가나다 abc WWW ii ".repeat(60), 320],
    ["one unit wider than the line", "W가".repeat(40), 10],
    ["lines of very different lengths", "iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiWWWW".repeat(30), 120],
  ])("breaks %s exactly as adding units one at a time would", (_, text, width) => {
    const m = new UnevenMeasurer();
    expect(wrap(text, m, width)).toEqual(greedyLines(text, width, m, font));
  });

  it("measures a long line in time proportional to its length", () => {
    const cost = (n: number) => {
      const m = new UnevenMeasurer();
      wrap("가나다라마바사 abc ".repeat(Math.floor(n / 11)), m);
      return m.units / n;
    };
    // Units measured per unit of text stay flat as the text grows (a search over the whole rest of
    // the line made this grow with the length).
    expect(cost(MAX_SHOWN_TEXT_LENGTH)).toBeLessThan(cost(MAX_SHOWN_TEXT_LENGTH / 10) * 1.5);
  });

  it("shows the beginning of a text past the limit with an ellipsis; the data keeps it whole", () => {
    const text = "가".repeat(MAX_SHOWN_TEXT_LENGTH - 1) + "😀" + "나".repeat(1_000_000);
    const data = { text };
    const lines = measureText(data, font, { textAutoWrapWidth: 320 }, new FakeMeasurer()).lines;
    const shown = lines.join("");
    // The emoji's two units would straddle the limit: it is left out whole, not cut in two.
    expect(shown).toBe("가".repeat(MAX_SHOWN_TEXT_LENGTH - 1) + "…");
    expect(data.text).toBe(text);
    const atLimit = "가".repeat(MAX_SHOWN_TEXT_LENGTH);
    expect(wrap(atLimit, new FakeMeasurer()).join("")).toBe(atLimit);
  });
});

describe("tag colours", () => {
  it("follows the standard generator and gives equal texts equal colours", () => {
    // Known first output of MT19937 for its reference seed.
    expect(mt19937First(5489)).toBe(3499211612);
    expect(generateColorByContent("중요")).toBe(generateColorByContent("중요"));
    expect(generateColorByContent("")).toBe(`hsla(${mt19937First(0) % 360}, 50%, 50%, 1)`);
  });
});
