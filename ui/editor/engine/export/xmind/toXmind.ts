// Writes an XMind workbook (the current JSON-based form) from a node tree.
import JSZip from "jszip";
import { escapeHtml, getTextFromHtml } from "../../utils/html";
import { createUid } from "../../utils/tree";
import type { GeneralizationData, NodeData, NodeRecord } from "../../utils/types";
import { dataUrlToBytes } from "../dataUrl";
import { blobToDataUrl } from "../prepare";
import { OLD_XMIND_PLACEHOLDER } from "./placeholder";

export const XMIND_CREATOR = "브렐로마시";

interface Picture {
  entry: string;
  bytes: Uint8Array;
}

/** Text of a title: HTML is reduced only for rich texts, so "a<b>c" typed as plain stays as typed. */
function plainTitle(data: NodeData): string {
  const text = String(data.text ?? "");
  return data.richText ? getTextFromHtml(text) : text;
}

function summaryList(data: NodeData): GeneralizationData[] {
  const g = data.generalization;
  return (Array.isArray(g) ? g : g ? [g] : []).filter(
    (s): s is GeneralizationData => !!s && typeof s === "object",
  );
}

/** A picture the document carries (data or blob URL) as bytes and a type; others are left out. */
async function pictureBytes(url: string): Promise<{ bytes: Uint8Array; type: string } | null> {
  let dataUrl = url;
  if (url.startsWith("blob:")) {
    try {
      dataUrl = await blobToDataUrl(await (await fetch(url)).blob());
    } catch {
      return null;
    }
  }
  const m = /^data:image\/([a-z0-9.+-]+)[;,]/i.exec(dataUrl);
  const bytes = m ? dataUrlToBytes(dataUrl) : null;
  if (!m || !bytes) return null;
  return { bytes, type: m[1].toLowerCase().replace(/\+xml$/, "") };
}

export async function transformToXmind(root: NodeRecord, name: string): Promise<Uint8Array> {
  const pictures: Picture[] = [];

  const topic = async (node: NodeRecord, isRoot: boolean): Promise<Record<string, unknown>> => {
    const data = node.data ?? {};
    const t: Record<string, unknown> = { id: String(data.uid ?? createUid()) };
    if (isRoot) t.class = "topic";
    t.structureClass = "org.xmind.ui.logic.right";
    t.title = plainTitle(data);
    const children = node.children ?? [];
    const attached: Record<string, unknown>[] = [];
    for (const c of children) attached.push(await topic(c, false));
    t.children = { attached } as Record<string, unknown>;
    if (typeof data.note === "string" && data.note) {
      // realHTML is read as markup by XMind: the note's text is escaped, never passed as HTML.
      t.notes = {
        realHTML: { content: escapeHtml(data.note).replace(/"/g, "&quot;") },
        plain: { content: data.note },
      };
    }
    if (typeof data.hyperlink === "string" && data.hyperlink) t.href = data.hyperlink;
    if (Array.isArray(data.tag) && data.tag.length) {
      t.labels = data.tag.map((tag) =>
        tag && typeof tag === "object" ? String((tag as { text?: unknown }).text ?? "") : String(tag),
      );
    }
    if (typeof data.image === "string" && data.image) {
      const pic = await pictureBytes(data.image);
      if (pic) {
        const entry = `image_${pictures.length}.${pic.type}`;
        pictures.push({ entry, bytes: pic.bytes });
        const size = (data.imageSize ?? {}) as { width?: number; height?: number };
        t.image = { src: `xap:resources/${entry}`, width: size.width, height: size.height };
      }
    }
    // Summaries over a range of this node's children, and each child's own summary as (i,i).
    const ranged: Array<[GeneralizationData, number, number]> = [];
    for (const s of summaryList(data)) {
      if (Array.isArray(s.range) && s.range.length === 2) ranged.push([s, s.range[0], s.range[1]]);
    }
    children.forEach((c, i) => {
      for (const s of summaryList(c.data ?? {}))
        if (!Array.isArray(s.range) || s.range.length !== 2) ranged.push([s, i, i]);
    });
    if (ranged.length) {
      const summaryTopics: Record<string, unknown>[] = [];
      const summaries: Record<string, unknown>[] = [];
      for (const [s, a, b] of ranged) {
        const id = createUid();
        const title = plainTitle(s);
        summaryTopics.push({ id, title, attributedTitle: [{ text: title }] });
        summaries.push({ id: createUid(), range: `(${a},${b})`, topicId: id });
      }
      (t.children as Record<string, unknown>).summary = summaryTopics;
      t.summaries = summaries;
    }
    return t;
  };

  const sheetId = `tavrolin_${Date.now()}`;
  const sheet = {
    id: sheetId,
    class: "sheet",
    title: name,
    extensions: [],
    topicPositioning: "fixed",
    topicOverlapping: "overlap",
    coreVersion: "2.100.0",
    rootTopic: await topic(root, true),
  };
  const metadata = {
    modifier: "",
    dataStructureVersion: "2",
    creator: { name: XMIND_CREATOR },
    layoutEngineVersion: "3",
    activeSheetId: sheetId,
  };
  const fileEntries: Record<string, object> = {
    "content.json": {},
    "metadata.json": {},
    "Thumbnails/thumbnail.png": {},
  };
  for (const p of pictures) fileEntries[`resources/${p.entry}`] = {};

  const zip = new JSZip();
  zip.file("content.json", JSON.stringify([sheet]));
  zip.file("metadata.json", JSON.stringify(metadata));
  zip.file("content.xml", OLD_XMIND_PLACEHOLDER);
  zip.file("manifest.json", JSON.stringify({ "file-entries": fileEntries }));
  for (const p of pictures) zip.file(`resources/${p.entry}`, p.bytes);
  return zip.generateAsync({ type: "uint8array" });
}
