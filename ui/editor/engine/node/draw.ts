// Drawing a measured node: the outline, the hover frame and the row of pieces at their places.
// Texts are always written as text nodes; links and pictures only for allowed addresses.
import { SVG, type G } from "@svgdotjs/svg.js";
import { createShapeOutline } from "../theme/shape";
import { EDIT_MARK, LINE_HEIGHT } from "../utils/constants";
import type { NodeContent, WebPicture } from "./content";
import { drawCustomPiece } from "./customContent";
import { drawAttachmentIcon, drawIcon, drawLinkIcon, drawNoteIcon, type IconGroup } from "./icons";
import type { MindMapNode } from "./MindMapNode";
import { noteBoxColumn, noteBoxRow } from "./noteBoxPlace";
import { isSafeImageUrl } from "../utils/safeUrl";

const SVG_NS = "http://www.w3.org/2000/svg";

function svgEl<K extends keyof SVGElementTagNameMap>(
  parent: Element,
  tag: K,
  attrs: Record<string, string | number>,
): SVGElementTagNameMap[K] {
  const el = parent.ownerDocument.createElementNS(SVG_NS, tag);
  for (const k in attrs) el.setAttribute(k, String(attrs[k]));
  parent.appendChild(el);
  return el;
}

function drawShape(node: MindMapNode, g: Element, c: NodeContent, gradient: () => unknown): void {
  const bw = c.borderWidth;
  const W = node.width - bw;
  const H = node.height - bw;
  const r = Number(node.getStyle("borderRadius")) || 0;
  const p = c.paddingX || c.shapePaddingX;
  const opt = node.mindMap.opt;
  const outline = createShapeOutline(c.shape, W, H, r, p);
  let el: SVGElement;
  if (outline.path !== undefined) {
    const d = opt.customCreateNodePath ? opt.customCreateNodePath(outline.path) : outline.path;
    el = svgEl(g, "path", { d });
  } else {
    const pts = opt.customCreateNodePolygon ? opt.customCreateNodePolygon(outline.polygon) : outline.polygon!;
    el = svgEl(g, "polygon", { points: pts });
  }
  el.setAttribute("class", "mm-node-shape");
  if (bw) el.setAttribute("transform", `translate(${bw / 2},${bw / 2})`);
  node.style.shape(el, gradient as () => null);
}

/** The hover and selection frame; made when first needed, its visibility is the style sheet's. */
export function drawHoverRect(node: MindMapNode, g: Element): SVGRectElement {
  const pad = node.mindMap.opt.hoverRectPadding;
  const radius = Number(node.getStyle("hoverRectRadius")) || 0;
  return svgEl(g, "rect", {
    class: `mm-hover-node ${EDIT_MARK}`,
    x: -pad,
    y: -pad,
    width: node.width + pad * 2,
    height: node.height + pad * 2,
    rx: radius,
    ry: radius,
    fill: "none",
    stroke: String(node.getStyle("hoverRectColor") || node.mindMap.opt.hoverRectColor),
  });
}

/** Text lines at (ox, oy) within the parent; font attributes sit on each line, no wrapper needed. */
function drawText(node: MindMapNode, parent: Element, c: NodeContent, ox = 0, oy = 0): void {
  const t = c.text;
  const fs = t.font.size;
  const anchor = c.textAlign === "center" ? "middle" : c.textAlign === "right" ? "end" : "start";
  const x = ox + (anchor === "middle" ? t.width / 2 : anchor === "end" ? t.width : 0);
  const st = node.style;
  const font: Record<string, string | number> = {
    fill: String(st.merge("color")),
    "font-family": String(st.merge("fontFamily")),
    "font-size": `${fs}px`,
  };
  const weight = String(st.merge("fontWeight") || "normal");
  const fontStyle = String(st.merge("fontStyle") || "normal");
  const decoration = String(st.merge("textDecoration") || "none");
  if (weight !== "normal") font["font-weight"] = weight;
  if (fontStyle !== "normal") font["font-style"] = fontStyle;
  if (decoration !== "none") font["text-decoration"] = decoration;
  if (anchor !== "start") font["text-anchor"] = anchor;
  t.lines.forEach((line, i) => {
    const el = svgEl(parent, "text", {
      class: "mm-text-node-wrap",
      x,
      y: oy + LINE_HEIGHT * fs * i + 0.1 * fs,
      // Every space of the text is drawn, as it was measured and typed: SVG would collapse runs.
      style: "white-space: pre",
      ...font,
    });
    // Always a text node: document texts never become markup.
    el.textContent = line;
  });
}

function tooltipTarget(node: MindMapNode): HTMLElement {
  return node.mindMap.opt.customInnerElsAppendTo ?? document.body;
}

/** Places a shown note box: measured unwrapped, then at the width chosen, then placed. */
function placeNoteBox(box: HTMLElement, left: number, top: number): void {
  const win = box.ownerDocument.defaultView ?? window;
  const st = box.style;
  Object.assign(st, { left: "0px", top: "0px", width: "max-content", maxHeight: "none" });
  // Rounded up: a width rounded down would wrap the longest line's last word.
  const column = noteBoxColumn(left, Math.ceil(box.getBoundingClientRect().width), win.innerWidth);
  st.width = `${column.width}px`;
  const row = noteBoxRow(top, box.getBoundingClientRect().height, win.innerHeight);
  Object.assign(st, { left: `${column.left}px`, top: `${row.top}px`, maxHeight: `${row.maxHeight}px` });
  box.scrollTop = 0;
}

/**
 * The note shows in a plain-text tooltip below its icon; its look is the page stylesheet's. It stays
 * while the pointer is on the icon or on the box itself, where a long note is scrolled.
 */
function bindNoteTooltip(node: MindMapNode, el: Element, text: string, size: number): void {
  let box: HTMLDivElement | null = null;
  const hide = (e: Event) => {
    const to = (e as MouseEvent).relatedTarget;
    if (to instanceof Node && (box?.contains(to) || el.contains(to))) return;
    if (node.mindMap.opt.customNoteContentShow) node.mindMap.opt.customNoteContentShow.hide();
    else if (box) box.style.display = "none";
  };
  el.addEventListener("mouseenter", () => {
    const opt = node.mindMap.opt;
    const r = el.getBoundingClientRect();
    const left = r.left;
    const top = r.top + size * node.mindMap.view.scale;
    if (opt.customNoteContentShow) {
      opt.customNoteContentShow.show(text, left, top, node);
      return;
    }
    if (!box) {
      box = document.createElement("div");
      box.className = "mm-note-tooltip";
      // Only the placing is set here: the colours are the interface theme's, from the stylesheet,
      // which colours set on the element would override.
      Object.assign(box.style, {
        position: "fixed",
        whiteSpace: "pre-wrap",
        zIndex: String(opt.nodeNoteTooltipZIndex),
      });
      box.addEventListener("mouseleave", hide);
      tooltipTarget(node).appendChild(box);
      node.noteTooltip = box;
    }
    box.textContent = text;
    box.style.display = "block";
    placeNoteBox(box, left, top);
  });
  el.addEventListener("mouseleave", hide);
}

export function drawNodeContent(node: MindMapNode, g: G, c: NodeContent, gradient: () => unknown): void {
  const mm = node.mindMap;
  const opt = mm.opt;
  const margin = opt.textContentMargin;
  drawShape(node, g.node, c, gradient);
  if (c.custom) {
    drawCustomPiece(g.node, c.custom, 0, 0);
    return;
  }
  const bw = c.borderWidth;
  const px = c.paddingX + c.shapePaddingX + bw / 2;
  const py = c.paddingY + c.shapePaddingY + bw / 2;
  const plain = !c.img && !c.icons.length && !c.link && !c.tags.length && !c.note && !c.attachment;
  if (plain && !c.prefix && !c.postfix) {
    // Most nodes hold text only: no row group, the lines sit in the node group itself.
    drawText(node, g.node, c, (node.width - c.text.width) / 2, (node.height - c.text.height) / 2);
    return;
  }
  // Picture.
  if (c.img) {
    let ix = (node.width - c.img.width) / 2;
    let iy = py;
    if (c.imgPlacement === "bottom") iy = node.height - py - c.img.height;
    else if (c.imgPlacement === "left") [ix, iy] = [px, (node.height - c.img.height) / 2];
    else if (c.imgPlacement === "right")
      [ix, iy] = [node.width - px - c.img.width, (node.height - c.img.height) / 2];
    if (c.img.web) {
      // Not a picture the page has: no picture events, nothing to resize or replace.
      const box = drawWebPicture(g, c.img, String(node.getStyle("fontFamily")));
      box.node.setAttribute("transform", `translate(${ix},${iy})`);
      // The whole address, where the box shows only its start.
      box.element("title").words(c.img.title || c.img.url.trim());
    } else {
      const img = g.image(c.img.url).size(c.img.width, c.img.height);
      const fallback = node.mindMap.opt.defaultNodeImage;
      if (fallback && isSafeImageUrl(fallback)) {
        img.node.addEventListener("error", () => img.node.setAttribute("href", fallback), { once: true });
      }
      if (c.img.title) img.element("title").words(c.img.title);
      img.move(ix, iy);
      const imgEl = img.node;
      for (const [type, ev] of [
        ["click", "node_img_click"],
        ["mouseenter", "node_img_mouseenter"],
        ["mouseleave", "node_img_mouseleave"],
        ["mousemove", "node_img_mousemove"],
      ] as const) {
        imgEl.addEventListener(type, (e) => mm.emit(ev, node, img, e));
      }
      imgEl.addEventListener("dblclick", (e) => mm.emit("node_img_dblclick", node, e, img));
    }
  }
  // Row of pieces; svg.js wraps it only for the less common pieces.
  const rowEl = svgEl(g.node, "g", {});
  let rowWrapped: G | null = null;
  const rowG = () => (rowWrapped ??= SVG(rowEl) as G);
  const bottomTags = c.tagPlacement === "bottom" && c.tags.length > 0;
  const rowH = c.rowHeight;
  let x = bottomTags && c.rowWidth < c.textContentWidth ? (c.textContentWidth - c.rowWidth) / 2 : 0;
  const place = (el: G | Element, w: number, h: number) => {
    const e = el instanceof Element ? el : el.node;
    e.setAttribute("transform", `translate(${x},${(rowH - h) / 2})`);
    x += w + margin;
  };
  const iconColor = (o: { style?: { color?: string } }) => node.style.iconColor(o.style?.color);
  if (c.prefix) place(drawCustomPiece(rowEl, c.prefix, 0, 0), c.prefix.width, c.prefix.height);
  for (const name of c.icons) {
    const ig = rowG().group();
    drawIcon(ig, name, c.iconSize, opt.iconList as IconGroup[]);
    ig.node.addEventListener("click", (e) => mm.emit("node_icon_click", node, name, e, ig));
    ig.node.addEventListener("mouseenter", (e) => mm.emit("node_icon_mouseenter", node, name, e, ig));
    ig.node.addEventListener("mouseleave", (e) => mm.emit("node_icon_mouseleave", node, name, e, ig));
    place(ig, c.iconSize, c.iconSize);
  }
  // The lines sit in the row at the text's place: a wrapper group would only carry that offset.
  drawText(node, rowEl, c, x, (rowH - c.text.height) / 2);
  x += c.text.width + margin;
  if (c.link) {
    const link = c.link;
    const a = rowG().link(link.url).target("_blank").attr({ rel: "noopener noreferrer" });
    if (link.title) a.element("title").words(link.title);
    const lg = a.group();
    lg.rect(link.size, link.size).fill("transparent");
    drawLinkIcon(lg, link.size, iconColor(opt.hyperlinkIcon));
    a.node.addEventListener("click", (e) => {
      if (opt.customHyperlinkJump) {
        e.preventDefault();
        opt.customHyperlinkJump(link.url, node);
      }
    });
    a.node.setAttribute("transform", `translate(${x},${(rowH - link.size) / 2})`);
    x += link.size + margin;
  }
  const drawTags = (parent: G, startX: number, rowHeight: number) => {
    let tx = startX;
    c.tags.forEach((tag, index) => {
      const tg = parent.group();
      tg.rect(tag.boxWidth, tag.boxHeight)
        .radius(tag.radius)
        .fill(tag.fill)
        .move((tag.width - tag.boxWidth) / 2, (tag.height - tag.boxHeight) / 2);
      tg.plain(tag.text)
        .attr({
          x: tag.width / 2,
          y: tag.height / 2,
          "text-anchor": "middle",
          "dominant-baseline": "central",
        })
        .font({ size: tag.fontSize, family: String(node.getStyle("fontFamily")) })
        .fill(tag.color);
      tg.node.setAttribute("transform", `translate(${tx},${(rowHeight - tag.height) / 2})`);
      tg.node.addEventListener("click", () => mm.emit("node_tag_click", node, tag, index, tg));
      tx += tag.width + margin;
    });
  };
  if (c.tags.length && !bottomTags) {
    const tg = rowG().group();
    drawTags(tg, 0, c.tagsHeight);
    place(tg, c.tagsWidth, c.tagsHeight);
  }
  if (c.note) {
    const note = c.note;
    const ng = rowG().group().addClass("mm-node-note").css({ cursor: "pointer" });
    ng.rect(note.size, note.size).fill("transparent");
    drawNoteIcon(ng, note.size, iconColor(opt.noteIcon));
    bindNoteTooltip(node, ng.node, note.text, note.size);
    ng.node.addEventListener("click", (e) => mm.emit("node_note_click", node, e, ng));
    ng.node.addEventListener("dblclick", (e) => mm.emit("node_note_dblclick", node, e, ng));
    place(ng, note.size, note.size);
  }
  if (c.attachment) {
    const at = c.attachment;
    const ag = rowG().group().css({ cursor: "pointer" });
    ag.rect(at.size, at.size).fill("transparent");
    if (at.name) ag.element("title").words(at.name);
    drawAttachmentIcon(ag, at.size, iconColor(opt.attachmentIcon));
    ag.node.addEventListener("click", (e) => mm.emit("node_attachmentClick", node, e, ag));
    ag.node.addEventListener("contextmenu", (e) => mm.emit("node_attachmentContextmenu", node, e, ag));
    place(ag, at.size, at.size);
  }
  if (c.postfix) place(drawCustomPiece(rowEl, c.postfix, 0, 0), c.postfix.width, c.postfix.height);
  if (bottomTags) {
    const tg = rowG().group();
    drawTags(tg, 0, c.tagsHeight);
    tg.node.setAttribute(
      "transform",
      `translate(${(c.textContentWidth - c.tagsWidth) / 2},${c.textContentHeight - c.tagsHeight})`,
    );
  }
  // Move the row group next to the picture.
  const gw = c.textContentWidth;
  const gh = c.textContentHeight;
  const imgW = c.img?.width ?? 0;
  const imgH = c.img?.height ?? 0;
  let rx = (node.width - gw) / 2;
  let ry = (node.height - gh) / 2;
  if (c.img) {
    if (c.imgPlacement === "top") ry = py + imgH + (imgH > 0 && gh > 0 ? opt.imgTextMargin : 0);
    else if (c.imgPlacement === "bottom") ry = py;
    else if (c.imgPlacement === "left") rx = imgW + px + (imgW > 0 && gw > 0 ? opt.imgTextMargin : 0);
    else if (c.imgPlacement === "right") rx = px;
  }
  rowEl.setAttribute("transform", `translate(${rx},${ry})`);
}

/**
 * A picture given by a web address, which the page does not load: a dashed box of the picture's
 * size with a notice and the address, so that the picture is missed visibly and can be found.
 */
function drawWebPicture(
  g: G,
  img: { url: string; width: number; height: number; web?: WebPicture },
  family: string,
): G {
  const web = img.web!;
  const box = g.group().addClass("bm-web-picture");
  box
    .rect(img.width, img.height)
    .radius(4)
    .fill("#f1f3f5")
    .stroke({ color: "#868e96", width: 1, dasharray: "4 3" });
  const lineHeight = LINE_HEIGHT * web.fontSize;
  const top = (img.height - 2 * lineHeight) / 2;
  web.lines.forEach((line, i) =>
    box
      .plain(line)
      .attr({
        x: img.width / 2,
        y: top + (i + 0.5) * lineHeight,
        "text-anchor": "middle",
        "dominant-baseline": "central",
      })
      .font({ size: web.fontSize, family })
      .fill(i === 0 ? "#495057" : "#1c7ed6"),
  );
  return box;
}
