// The pieces of a node and its size: what is measured, in which order, and how the width and height
// follow. Pure arithmetic over the node data, its resolved style and the measurer.
import { LINE_HEIGHT, MAX_SHOWN_TEXT_LENGTH } from "../utils/constants";
import { htmlToTextByParagraphs } from "../utils/html";
import type { FontSpec, Measurer } from "../utils/measurer";
import { isSafeImageUrl, isSafeLinkUrl, isWebImageUrl } from "../utils/safeUrl";
import type { NodeData } from "../utils/types";
import { resizeImgSize } from "../utils/values";
import { getShapePadding } from "../theme/shape";
import type { Style } from "../theme/Style";
import { generateColorByContent } from "./tagColor";
import { canDrawIcon, type IconGroup } from "./icons";

export interface TextPiece {
  lines: string[];
  width: number;
  height: number;
  font: FontSpec;
  isMultiLine: boolean;
}

export interface TagPiece {
  text: string;
  width: number;
  height: number;
  boxWidth: number;
  boxHeight: number;
  fill: string;
  /** Text colour: the tag's own where it has one (assignee and due-date chips do), else white. */
  color: string;
  radius: number;
  fontSize: number;
}

/** An element the embedding program made for a node, with the size it takes. */
export interface CustomPiece {
  el: Element;
  width: number;
  height: number;
}

/** Pieces made outside the data: before the icons, after the attachment, or instead of everything. */
export interface ExtraPieces {
  prefix?: CustomPiece | null;
  postfix?: CustomPiece | null;
  custom?: CustomPiece | null;
}

export interface NodeContent {
  prefix: CustomPiece | null;
  postfix: CustomPiece | null;
  /** Replaces every other piece; the node is exactly its size. */
  custom: CustomPiece | null;
  /** `web`: a picture given by a web address, drawn as a placeholder with these lines of text. */
  img: { url: string; width: number; height: number; title: string; web?: WebPicture } | null;
  icons: string[];
  iconSize: number;
  text: TextPiece;
  link: { url: string; title: string; size: number } | null;
  tags: TagPiece[];
  note: { text: string; size: number } | null;
  attachment: { url: string; name: string; size: number } | null;
  imgPlacement: string;
  tagPlacement: string;
  textAlign: string;
  rowWidth: number;
  rowHeight: number;
  tagsWidth: number;
  tagsHeight: number;
  textContentWidth: number;
  textContentHeight: number;
  textContentWidthWithoutTag: number;
  shapePaddingX: number;
  shapePaddingY: number;
  paddingX: number;
  paddingY: number;
  borderWidth: number;
  shape: string;
  width: number;
  height: number;
}

export interface ContentOptions {
  textAutoWrapWidth: number;
  emptyTextMeasureHeightText: string;
  textContentMargin: number;
  imgTextMargin: number;
  maxTag: number;
  tagsColorMap: Record<string, string>;
  hyperlinkIcon: { style?: { size?: number } };
  noteIcon: { style?: { size?: number } };
  attachmentIcon: { style?: { size?: number } };
  iconList?: IconGroup[];
}

export interface ContentTheme {
  iconSize: number;
  imgMaxWidth: number;
  imgMaxHeight: number;
}

/**
 * Greedy break of one line, unit by unit, keeping each output line within maxWidth. A line that fits
 * whole has its width recorded in `widths`, so that it is not measured a second time.
 */
function wrapLine(
  line: string,
  maxWidth: number,
  font: FontSpec,
  m: Measurer,
  widths: Map<string, number>,
): string[] {
  if (line === "") return [line];
  const whole = m.textWidth(line, font);
  if (whole <= maxWidth) {
    widths.set(line, whole);
    return [line];
  }
  const out: string[] = [];
  const fits = (start: number, end: number) => m.textWidth(line.slice(start, end), font) <= maxWidth;
  let start = 0;
  // Output lines are about as long as each other: the previous one is the first guess of the next.
  let guess = 16;
  while (start < line.length) {
    // Widths grow with every added unit, so the longest fitting prefix is found by search; the result
    // equals adding units one at a time. A single unit wider than the limit still gets a line. The
    // search first doubles from the guess, so it measures pieces about one output line long and a
    // long line costs time in proportion to its length, not to its length squared.
    let lo = start + 1;
    let hi = line.length;
    for (let step = guess; lo < hi; step *= 2) {
      const probe = Math.min(start + step, hi);
      if (probe <= lo) continue;
      if (!fits(start, probe)) {
        hi = probe - 1;
        break;
      }
      lo = probe;
    }
    while (lo < hi) {
      const mid = (lo + hi + 1) >> 1;
      if (fits(start, mid)) lo = mid;
      else hi = mid - 1;
    }
    out.push(line.slice(start, lo));
    guess = lo - start;
    start = lo;
  }
  return out;
}

/** The text a node shows: a text longer than the limit shows its beginning and an ellipsis. */
export function shownText(text: string): string {
  if (text.length <= MAX_SHOWN_TEXT_LENGTH) return text;
  let end = MAX_SHOWN_TEXT_LENGTH;
  // Never cut a character in two.
  const last = text.charCodeAt(end - 1);
  if (last >= 0xd800 && last <= 0xdbff) end -= 1;
  return `${text.slice(0, end)}…`;
}

export function measureText(
  data: NodeData,
  font: FontSpec,
  opt: Pick<ContentOptions, "textAutoWrapWidth">,
  m: Measurer,
): TextPiece {
  const raw = data.text === undefined || data.text === null ? "" : String(data.text);
  // Rich texts are shown by their plain text: documents never put markup into the page.
  const text = shownText(data.richText === true ? htmlToTextByParagraphs(raw) : raw);
  const maxWidth = opt.textAutoWrapWidth;
  const lines: string[] = [];
  const widths = new Map<string, number>();
  for (const line of text.split("\n")) lines.push(...wrapLine(line, maxWidth, font, m, widths));
  if (lines.length > 1 && lines[lines.length - 1] === "") lines.pop();
  const empty = lines.length === 0 || (lines.length === 1 && lines[0] === "");
  let width = 0;
  if (!empty) for (const l of lines) width = Math.max(width, widths.get(l) ?? m.textWidth(l, font));
  const shown = empty ? ["\ufeff"] : lines.map((l) => (l === "" ? "\ufeff" : l));
  return {
    lines: shown,
    width: Math.ceil(Math.min(width, maxWidth)),
    // An empty text keeps one line's height, that of the stand-in measuring text.
    height: Math.ceil(shown.length * LINE_HEIGHT * font.size),
    font,
    isMultiLine: shown.length > 1,
  };
}

function measureTags(data: NodeData, font: FontSpec, opt: ContentOptions, m: Measurer): TagPiece[] {
  const list = Array.isArray(data.tag) ? (data.tag as unknown[]).slice(0, opt.maxTag) : [];
  return list.map((item) => {
    const obj = (typeof item === "object" && item !== null ? item : { text: item }) as {
      text?: unknown;
      style?: Record<string, any>;
    };
    const style: Record<string, any> = {
      radius: 3,
      fontSize: 12,
      fill: "",
      height: 20,
      paddingX: 8,
      ...(obj.style ?? {}),
    };
    const text = String(obj.text ?? "");
    const tagFont = { family: font.family, size: Number(style.fontSize), weight: "normal", style: "normal" };
    const textW = m.textWidth(text, tagFont);
    const textH = LINE_HEIGHT * tagFont.size;
    const fixed = typeof style.width === "number" ? style.width : undefined;
    const boxWidth = fixed ?? textW + 2 * style.paddingX;
    return {
      text,
      width: fixed !== undefined ? Math.max(fixed, textW) : boxWidth,
      height: Math.max(style.height, textH),
      boxWidth,
      boxHeight: style.height,
      fill: style.fill || opt.tagsColorMap[text] || generateColorByContent(text),
      color: typeof style.color === "string" && style.color ? style.color : "#fff",
      radius: style.radius,
      fontSize: tagFont.size,
    };
  });
}

export interface WebPicture {
  /** The notice line and the address, the address cut to the placeholder's width. */
  lines: [string, string];
  fontSize: number;
}

export const WEB_PICTURE_LABEL = "웹 그림 · 불러오지 않음";
const WEB_PICTURE_FONT_SIZE = 12;
const WEB_PICTURE_PADDING = 8;

/** The longest start of `text` that fits `width`, with "…" when cut. */
function fitLine(text: string, width: number, font: FontSpec, m: Measurer): string {
  if (m.textWidth(text, font) <= width) return text;
  let lo = 0;
  let hi = text.length;
  while (lo < hi) {
    const mid = Math.ceil((lo + hi) / 2);
    if (m.textWidth(text.slice(0, mid) + "…", font) <= width) lo = mid;
    else hi = mid - 1;
  }
  return text.slice(0, lo) + "…";
}

function pictureOf(
  data: NodeData,
  imgMap: Record<string, string> | undefined,
  theme: ContentTheme,
  font: FontSpec,
  m: Measurer,
) {
  if (!data.image) return null;
  const raw = String(data.image);
  const url = imgMap?.[raw] ?? raw;
  const web = isWebImageUrl(url);
  // Pictures carried by the document itself are shown; one given by a web address is not loaded.
  if (!web && !isSafeImageUrl(url)) return null;
  const size = (data.imageSize ?? {}) as { width?: number; height?: number; custom?: boolean };
  let w = Number(size.width) || 0;
  let h = Number(size.height) || 0;
  if (!w || !h) [w, h] = [theme.imgMaxWidth, theme.imgMaxHeight];
  else if (!size.custom) [w, h] = resizeImgSize(w, h, theme.imgMaxWidth, theme.imgMaxHeight);
  const title = String(data.imageTitle ?? "");
  if (!web) return { url, width: w, height: h, title };
  // The placeholder keeps the picture's place, and is large enough for its two lines.
  const small = { ...font, size: WEB_PICTURE_FONT_SIZE, weight: "normal", style: "normal" };
  const lineHeight = LINE_HEIGHT * WEB_PICTURE_FONT_SIZE;
  const pad = 2 * WEB_PICTURE_PADDING;
  const wanted = Math.min(Math.ceil(m.textWidth(url.trim(), small)) + pad, theme.imgMaxWidth);
  w = Math.max(w, wanted, Math.ceil(m.textWidth(WEB_PICTURE_LABEL, small)) + pad);
  h = Math.max(h, 2 * lineHeight + pad);
  const address = fitLine(url.trim(), w - pad, small, m);
  return {
    url,
    width: w,
    height: h,
    title,
    web: { lines: [WEB_PICTURE_LABEL, address], fontSize: WEB_PICTURE_FONT_SIZE } as WebPicture,
  };
}

/** Measures every piece and derives the node's width and height. */
export function measureNodeContent(
  data: NodeData,
  style: Style,
  shape: string,
  opt: ContentOptions,
  theme: ContentTheme,
  m: Measurer,
  imgMap?: Record<string, string>,
  extra: ExtraPieces = {},
): NodeContent {
  const font = style.font();
  if (extra.custom) return customContent(extra.custom, font, style, shape);
  const margin = opt.textContentMargin;
  const iconSize = theme.iconSize;
  const img = pictureOf(data, imgMap, theme, font, m);
  const icons = Array.isArray(data.icon)
    ? (data.icon as unknown[]).map(String).filter((name) => canDrawIcon(name, opt.iconList))
    : [];
  const text = measureText(data, font, opt, m);
  const link = isSafeLinkUrl(data.hyperlink)
    ? {
        url: data.hyperlink,
        title: String(data.hyperlinkTitle ?? ""),
        size: opt.hyperlinkIcon.style?.size || iconSize,
      }
    : null;
  const tags = measureTags(data, font, opt, m);
  const note = data.note ? { text: String(data.note), size: opt.noteIcon.style?.size || iconSize } : null;
  const attachment = data.attachmentUrl
    ? {
        url: String(data.attachmentUrl),
        name: String(data.attachmentName ?? ""),
        size: opt.attachmentIcon.style?.size || iconSize,
      }
    : null;
  const tagPlacement = String(style.merge("tagPlacement") || "right");
  const imgPlacement = String(style.merge("imgPlacement") || "top");

  const tagsWidth = tags.reduce((s, t) => s + t.width, 0) + Math.max(0, tags.length - 1) * margin;
  const tagsHeight = tags.reduce((s, t) => Math.max(s, t.height), 0);
  const prefix = extra.prefix ?? null;
  const postfix = extra.postfix ?? null;
  const row: Array<[number, number]> = [];
  if (prefix) row.push([prefix.width, prefix.height]);
  if (icons.length) row.push([icons.length * iconSize + (icons.length - 1) * margin, iconSize]);
  row.push([text.width, text.height]);
  if (link) row.push([link.size, link.size]);
  if (tags.length && tagPlacement === "right") row.push([tagsWidth, tagsHeight]);
  if (note) row.push([note.size, note.size]);
  if (attachment) row.push([attachment.size, attachment.size]);
  if (postfix) row.push([postfix.width, postfix.height]);
  const present = row.filter(([w]) => w > 0);
  const rowWidth = present.reduce((s, [w]) => s + w, 0) + Math.max(0, present.length - 1) * margin;
  const rowHeight = row.reduce((s, [, h]) => Math.max(s, h), 0);

  let cw = rowWidth;
  let ch = rowHeight;
  let textContentWidthWithoutTag = rowWidth;
  if (tags.length && tagPlacement === "bottom" && rowWidth > 0 && tagsHeight > 0) {
    textContentWidthWithoutTag = rowWidth;
    cw = Math.max(rowWidth, tagsWidth);
    ch = rowHeight + margin + tagsHeight;
  }
  const textContentWidth = cw;
  const textContentHeight = ch;
  if (img) {
    if (imgPlacement === "left" || imgPlacement === "right") {
      cw = img.width + cw + (img.width > 0 && cw > 0 ? opt.imgTextMargin : 0);
      ch = Math.max(img.height, ch);
    } else {
      cw = Math.max(img.width, cw);
      ch = img.height + ch + (img.height > 0 && ch > 0 ? opt.imgTextMargin : 0);
    }
  }
  const paddingX = Number(style.merge("paddingX")) || 0;
  const paddingY = Number(style.merge("paddingY")) || 0;
  const sp = getShapePadding(shape, cw, ch, paddingX, paddingY);
  const borderWidth = style.borderWidth();
  return {
    prefix,
    postfix,
    custom: null,
    img,
    icons,
    iconSize,
    text,
    link,
    tags,
    note,
    attachment,
    imgPlacement,
    tagPlacement,
    textAlign: String(style.merge("textAlign") || "left"),
    rowWidth,
    rowHeight,
    tagsWidth,
    tagsHeight,
    textContentWidth,
    textContentHeight,
    textContentWidthWithoutTag,
    shapePaddingX: sp.paddingX,
    shapePaddingY: sp.paddingY,
    paddingX,
    paddingY,
    borderWidth,
    shape,
    width: cw + paddingX * 2 + sp.paddingX * 2 + borderWidth,
    height: ch + paddingY * 2 + sp.paddingY * 2 + borderWidth,
  };
}

/** A node drawn by the embedding program alone: no built-in piece, no padding, its element's size. */
function customContent(custom: CustomPiece, font: FontSpec, style: Style, shape: string): NodeContent {
  const { width, height } = custom;
  return {
    prefix: null,
    postfix: null,
    custom,
    img: null,
    icons: [],
    iconSize: 0,
    text: { lines: [], width: 0, height: 0, font, isMultiLine: false },
    link: null,
    tags: [],
    note: null,
    attachment: null,
    imgPlacement: String(style.merge("imgPlacement") || "top"),
    tagPlacement: String(style.merge("tagPlacement") || "right"),
    textAlign: String(style.merge("textAlign") || "left"),
    rowWidth: width,
    rowHeight: height,
    tagsWidth: 0,
    tagsHeight: 0,
    textContentWidth: width,
    textContentHeight: height,
    textContentWidthWithoutTag: width,
    shapePaddingX: 0,
    shapePaddingY: 0,
    paddingX: 0,
    paddingY: 0,
    borderWidth: 0,
    shape,
    width,
    height,
  };
}
