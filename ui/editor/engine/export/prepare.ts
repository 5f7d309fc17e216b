// Makes the snapshot self-contained before it is drawn as a picture: pictures become data URLs, the
// font subsets its texts use are embedded, and the text is made well-formed XML.
import { handleSelfCloseTags } from "../utils/html";

const XLINK = "http://www.w3.org/1999/xlink";

export function blobToDataUrl(blob: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error ?? new Error("read failed"));
    reader.readAsDataURL(blob);
  });
}

/**
 * Picture elements whose address is not a data URL: a `blob:` picture (one the page made itself) is
 * converted; anything else is left out, since export must not fetch from wherever a document points.
 */
export async function inlinePictures(svg: SVGSVGElement, onError: (error: unknown) => void): Promise<void> {
  const images = Array.from(svg.querySelectorAll("image"));
  await Promise.all(
    images.map(async (img) => {
      const href = img.getAttribute("href") ?? img.getAttributeNS(XLINK, "href") ?? "";
      if (!href || href === "none" || href.startsWith("data:")) return;
      if (!href.startsWith("blob:")) {
        img.remove();
        return;
      }
      try {
        const res = await fetch(href);
        if (!res.ok) throw new Error(`picture ${res.status}`);
        const url = await blobToDataUrl(await res.blob());
        img.removeAttributeNS(XLINK, "href");
        img.setAttribute("href", url);
      } catch (error) {
        onError(error);
        img.remove();
      }
    }),
  );
}

/** "&nbsp;" as a character reference and HTML's empty elements self-closing, for use as an image. */
export function cleanSvgText(text: string): string {
  return handleSelfCloseTags(text.replace(/&nbsp;/g, "&#160;"));
}

/** Code point ranges of a CSS unicode-range value ("U+AC00-D7A3, U+4??"); everything when empty. */
export function parseUnicodeRange(value: string): Array<[number, number]> {
  const out: Array<[number, number]> = [];
  for (const part of value.split(",")) {
    const m = /^\s*u\+([0-9a-f?]+)(?:-([0-9a-f]+))?\s*$/i.exec(part);
    if (!m) continue;
    if (m[1].includes("?"))
      out.push([parseInt(m[1].replace(/\?/g, "0"), 16), parseInt(m[1].replace(/\?/g, "f"), 16)]);
    else out.push([parseInt(m[1], 16), parseInt(m[2] ?? m[1], 16)]);
  }
  return out.length ? out : [[0, 0x10ffff]];
}

function usesRange(codes: Set<number>, ranges: Array<[number, number]>): boolean {
  for (const c of codes) if (ranges.some(([a, b]) => c >= a && c <= b)) return true;
  return false;
}

function fontFaceRules(doc: Document): Array<{ rule: CSSFontFaceRule; base: string }> {
  const out: Array<{ rule: CSSFontFaceRule; base: string }> = [];
  const visit = (sheet: CSSStyleSheet) => {
    let rules: CSSRuleList;
    try {
      rules = sheet.cssRules;
    } catch {
      return; // a style sheet from another origin cannot be read
    }
    for (const rule of Array.from(rules)) {
      if (rule instanceof CSSFontFaceRule) out.push({ rule, base: sheet.href ?? doc.baseURI });
      else if (rule instanceof CSSImportRule && rule.styleSheet) visit(rule.styleSheet);
    }
  };
  for (const sheet of Array.from(doc.styleSheets)) visit(sheet);
  return out;
}

const unquote = (s: string) => s.trim().replace(/^["']|["']$/g, "");

/**
 * An SVG drawn as a picture cannot reach the page's web fonts, so Hangul would vanish: the font
 * subsets its texts need are read from the page's own font files and embedded as data URLs.
 */
export async function embedFonts(svg: SVGSVGElement, doc: Document = document): Promise<void> {
  const markup = new XMLSerializer().serializeToString(svg);
  const codes = new Set<number>();
  for (const ch of svg.textContent ?? "") codes.add(ch.codePointAt(0)!);
  if (!codes.size) return;
  const faces: string[] = [];
  const origin = new URL(doc.baseURI).origin;
  await Promise.all(
    fontFaceRules(doc).map(async ({ rule, base }) => {
      const family = unquote(rule.style.getPropertyValue("font-family"));
      if (!family || !markup.includes(family)) return;
      const range = rule.style.getPropertyValue("unicode-range");
      if (!usesRange(codes, parseUnicodeRange(range))) return;
      const srcList = rule.style.getPropertyValue("src");
      const src = /url\(\s*(["']?)([^"')]+)\1\s*\)/.exec(srcList)?.[2];
      if (!src) {
        // A face that stands for an installed one (local() only) needs no file: it goes as it is.
        if (/local\(/.test(srcList)) faces.push(rule.cssText);
        return;
      }
      const url = new URL(src, base);
      if (url.protocol !== "data:" && url.origin !== origin) return; // only the page's own files
      try {
        const res = await fetch(url.href);
        if (!res.ok) return;
        const data = await blobToDataUrl(await res.blob());
        const weight = rule.style.getPropertyValue("font-weight");
        const style = rule.style.getPropertyValue("font-style");
        faces.push(
          `@font-face{font-family:${JSON.stringify(family)};src:url(${JSON.stringify(data)});` +
            (weight ? `font-weight:${weight};` : "") +
            (style ? `font-style:${style};` : "") +
            (range ? `unicode-range:${range};` : "") +
            "}",
        );
      } catch {
        // A subset that cannot be read leaves its characters to the fallback font.
      }
    }),
  );
  if (!faces.length) return;
  const style = doc.createElementNS("http://www.w3.org/2000/svg", "style");
  style.textContent = faces.join("\n");
  svg.insertBefore(style, svg.firstChild);
}

/**
 * Canvas size for a picture of w × h drawn at scale c, capped so that no side passes `max`; the
 * drawing is scaled by the same factor.
 */
export function canvasSize(
  w: number,
  h: number,
  scale: number,
  max: number,
): { width: number; height: number; scale: number } {
  let width = w * scale;
  let height = h * scale;
  let s = scale;
  const over = Math.max(width, height);
  if (over > max) {
    const f = max / over;
    width *= f;
    height *= f;
    s *= f;
  }
  return { width: Math.round(width), height: Math.round(height), scale: s };
}
