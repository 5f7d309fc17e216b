// Word export: the map as a small word-processing package (title, two heading levels, indented
// bullets), written by hand with the ZIP library so that its parts are exactly the ones listed here.
import JSZip from "jszip";
import type { NodeRecord } from "../../editor/engine";
import { stripHtml } from "../../editor/outlineText";

const DECL = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n';
const W_NS = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
const REL_NS = "http://schemas.openxmlformats.org/package/2006/relationships";
const REL_TYPE = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

export function escapeXml(text: string): string {
  return String(text)
    .replace(/&/g, "&amp;")
    .replace(/</g, "&lt;")
    .replace(/>/g, "&gt;")
    .replace(/"/g, "&quot;");
}

// Word refuses a part holding characters XML 1.0 forbids (C0 controls other than tab, line feed and
// carriage return; lone surrogates; U+FFFE/U+FFFF), so they are dropped before anything is written.
const FORBIDDEN =
  /[\u0000-\u0008\u000B\u000C\u000E-\u001F\uFFFE\uFFFF]|[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;

export function xmlSafe(text: string): string {
  return String(text).replace(FORBIDDEN, "");
}

export interface RunOptions {
  bold?: boolean;
  italic?: boolean;
  color?: string;
  size?: number;
}

export function docxRun(text: string, opts: RunOptions = {}): string {
  let pr = "";
  if (opts.bold) pr += "<w:b/>";
  if (opts.italic) pr += "<w:i/>";
  if (opts.color) pr += `<w:color w:val="${opts.color}"/>`;
  if (opts.size) pr += `<w:sz w:val="${opts.size}"/>`;
  return `<w:r><w:rPr>${pr}</w:rPr><w:t xml:space="preserve">${escapeXml(xmlSafe(text))}</w:t></w:r>`;
}

export function docxParagraph(runs: string, style?: string, indent = 0, keepNext = false): string {
  let pr = "";
  if (style) pr += `<w:pStyle w:val="${style}"/>`;
  if (keepNext) pr += "<w:keepNext/>";
  if (indent !== 0) pr += `<w:ind w:left="${indent}" w:hanging="240"/>`;
  return `<w:p><w:pPr>${pr}</w:pPr>${runs}</w:p>`;
}

function metaRun(node: NodeRecord): string {
  const data = node.data ?? {};
  const parts: string[] = [];
  const icons = Array.isArray(data.icon) ? (data.icon as unknown[]) : [];
  const priority = icons.find((i): i is string => typeof i === "string" && i.startsWith("priority_"));
  if (priority) parts.push(`우선순위 ${priority.split("_")[1]}`);
  if (data.bmapDue) parts.push(`마감 ${String(data.bmapDue)}`);
  if (data.bmapWho) parts.push(`담당 ${String(data.bmapWho)}`);
  return parts.length ? docxRun(`  (${parts.join(" · ")})`, { color: "6B7280", size: 18 }) : "";
}

function nodeParagraphs(node: NodeRecord, depth: number, out: string[]): void {
  const data = node.data ?? {};
  const text = stripHtml(String(data.text ?? ""), data.richText === true).trim() || "(빈 주제)";
  const runs = docxRun(text) + metaRun(node);
  // A heading stays on the page of its own first line of content (note, link or first child). One
  // with none of its own is kept with nothing: kept with the next topic's heading, every heading of
  // a map would join one chain, which a word processor moves whole to the next page.
  const noteLines =
    typeof data.note === "string" ? data.note.split(/\r?\n/).filter((l) => xmlSafe(l).trim()) : [];
  const link = typeof data.hyperlink === "string" ? data.hyperlink : "";
  const ownContent = noteLines.length > 0 || link !== "" || (node.children?.length ?? 0) > 0;
  if (depth === 0) out.push(docxParagraph(runs, "Title"));
  else if (depth === 1) out.push(docxParagraph(runs, "Heading1", 0, ownContent));
  else if (depth === 2) out.push(docxParagraph(runs, "Heading2", 0, ownContent));
  else out.push(docxParagraph(docxRun("• ") + runs, undefined, 240 + (depth - 3) * 360));
  const extraIndent = depth >= 3 ? 240 + (depth - 2) * 360 : 0;
  for (const line of noteLines)
    out.push(docxParagraph(docxRun(line, { italic: true, color: "4B5563" }), undefined, extraIndent));
  if (link) out.push(docxParagraph(docxRun(link, { color: "1D4ED8", size: 18 }), undefined, extraIndent));
  for (const child of node.children ?? []) nodeParagraphs(child, depth + 1, out);
}

export function docxParagraphs(root: NodeRecord): string {
  const out: string[] = [];
  nodeParagraphs(root, 0, out);
  return out.join("");
}

export function docxStylesXml(): string {
  const para = (id: string, name: string, pPr: string, rPr: string) =>
    `<w:style w:type="paragraph" w:styleId="${id}"><w:name w:val="${name}"/><w:basedOn w:val="Normal"/>` +
    `<w:next w:val="Normal"/><w:pPr>${pPr}</w:pPr><w:rPr>${rPr}</w:rPr></w:style>`;
  return (
    DECL +
    `<w:styles xmlns:w="${W_NS}">` +
    "<w:docDefaults><w:rPrDefault><w:rPr>" +
    '<w:rFonts w:ascii="Malgun Gothic" w:hAnsi="Malgun Gothic" w:cs="Malgun Gothic" w:eastAsia="맑은 고딕"/>' +
    '<w:sz w:val="21"/><w:lang w:val="en-US" w:eastAsia="ko-KR"/>' +
    "</w:rPr></w:rPrDefault>" +
    '<w:pPrDefault><w:pPr><w:spacing w:after="80" w:line="300" w:lineRule="auto"/></w:pPr></w:pPrDefault>' +
    "</w:docDefaults>" +
    '<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>' +
    para(
      "Title",
      "Title",
      '<w:spacing w:after="240"/>',
      '<w:b/><w:color w:val="1F3A5F"/><w:sz w:val="40"/>',
    ) +
    para(
      "Heading1",
      "heading 1",
      '<w:spacing w:before="280" w:after="100"/><w:outlineLvl w:val="0"/>',
      '<w:b/><w:color w:val="1F3A5F"/><w:sz w:val="30"/>',
    ) +
    para(
      "Heading2",
      "heading 2",
      '<w:spacing w:before="160" w:after="60"/><w:outlineLvl w:val="1"/>',
      '<w:b/><w:color w:val="374151"/><w:sz w:val="24"/>',
    ) +
    "</w:styles>"
  );
}

function contentTypesXml(): string {
  return (
    DECL +
    '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">' +
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>' +
    '<Default Extension="xml" ContentType="application/xml"/>' +
    '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>' +
    '<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>' +
    '<Override PartName="/docProps/core.xml" ContentType="application/vnd.openxmlformats-package.core-properties+xml"/>' +
    "</Types>"
  );
}

function rootRelsXml(): string {
  return (
    DECL +
    `<Relationships xmlns="${REL_NS}">` +
    `<Relationship Id="rId1" Type="${REL_TYPE}/officeDocument" Target="word/document.xml"/>` +
    '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/>' +
    "</Relationships>"
  );
}

function coreXml(title: string, now: Date): string {
  const created = now.toISOString().replace(/\.\d+Z$/, "Z");
  return (
    DECL +
    '<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties"' +
    ' xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/"' +
    ' xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">' +
    `<dc:title>${escapeXml(xmlSafe(title))}</dc:title><dc:creator>브렐로마시</dc:creator>` +
    `<dcterms:created xsi:type="dcterms:W3CDTF">${created}</dcterms:created>` +
    "</cp:coreProperties>"
  );
}

function documentRelsXml(): string {
  return (
    DECL +
    `<Relationships xmlns="${REL_NS}">` +
    `<Relationship Id="rId1" Type="${REL_TYPE}/styles" Target="styles.xml"/>` +
    "</Relationships>"
  );
}

function documentXml(root: NodeRecord): string {
  return (
    DECL +
    `<w:document xmlns:w="${W_NS}"><w:body>${docxParagraphs(root)}` +
    '<w:sectPr><w:pgSz w:w="11906" w:h="16838"/>' +
    '<w:pgMar w:top="1440" w:right="1304" w:bottom="1440" w:left="1304" w:header="720" w:footer="720" w:gutter="0"/>' +
    "</w:sectPr></w:body></w:document>"
  );
}

export async function buildDocx(root: NodeRecord, title: string, now = new Date()): Promise<Uint8Array> {
  const zip = new JSZip();
  // No folder entries: the package holds exactly its six parts, in this order.
  const opts = { createFolders: false };
  zip.file("[Content_Types].xml", contentTypesXml(), opts);
  zip.file("_rels/.rels", rootRelsXml(), opts);
  zip.file("docProps/core.xml", coreXml(title, now), opts);
  zip.file("word/_rels/document.xml.rels", documentRelsXml(), opts);
  zip.file("word/styles.xml", docxStylesXml(), opts);
  zip.file("word/document.xml", documentXml(root), opts);
  return zip.generateAsync({ type: "uint8array" });
}
