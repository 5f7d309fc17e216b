// Reads XMind workbooks, the current JSON-based form and the older XML-based one, into a node tree.
// The nodes carry no uids; the engine gives them when the tree is loaded.
import { XMLParser } from "fast-xml-parser";
import JSZip from "jszip";
import { getTextFromHtml } from "../../utils/html";
import type { GeneralizationData, NodeRecord } from "../../utils/types";

export const ERROR_PARSE = "解析失败";

type Json = Record<string, any>;
export type ChooseSheet = (sheets: Json[]) => Json | Promise<Json>;

/** How the reader treats a workbook's pictures. */
export interface XmindReadOptions {
  chooseSheet?: ChooseSheet;
  /** Pictures larger than this many bytes are not read; each one left out is reported. */
  maxPictureBytes?: number;
  onPictureTooLarge?: (entry: string) => void;
  /** Called after each picture file read, with the count read and the count to read. */
  onProgress?: (done: number, total: number) => void;
  /** Checked between pictures: when it answers true, the reading stops with its error. */
  cancelled?: () => boolean;
}

export const ERROR_CANCELLED = "취소됨";

const PICTURE_TOO_LARGE = Symbol("picture too large");

/** JSZip's documented entry stream, which its type declarations leave out. */
interface EntryStream {
  on(event: "data", f: (chunk: Uint8Array) => void): EntryStream;
  on(event: "error", f: (e: unknown) => void): EntryStream;
  on(event: "end", f: () => void): EntryStream;
  pause(): EntryStream;
  resume(): EntryStream;
}

/** The bytes of an archive entry, or PICTURE_TOO_LARGE as soon as more than `max` came out of it. */
function entryBytes(file: JSZip.JSZipObject, max: number): Promise<Uint8Array | typeof PICTURE_TOO_LARGE> {
  return new Promise((resolve, reject) => {
    const chunks: Uint8Array[] = [];
    let size = 0;
    // Streamed, so that a small entry that inflates to gigabytes is stopped early.
    const stream = (file as unknown as { internalStream(type: "uint8array"): EntryStream }).internalStream(
      "uint8array",
    );
    stream
      .on("data", (chunk: Uint8Array) => {
        size += chunk.length;
        if (size > max) {
          stream.pause();
          resolve(PICTURE_TOO_LARGE);
        } else chunks.push(chunk);
      })
      .on("error", reject)
      .on("end", () => {
        const out = new Uint8Array(size);
        let at = 0;
        for (const c of chunks) {
          out.set(c, at);
          at += c.length;
        }
        resolve(out);
      })
      .resume();
  });
}

function base64Of(bytes: Uint8Array): string {
  let bin = "";
  for (let i = 0; i < bytes.length; i += 0x8000) bin += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(bin);
}

const IMAGE_TYPES = ["jpg", "jpeg", "png", "gif", "webp"];
const isWebLink = (v: unknown): v is string => typeof v === "string" && /^https?:\/\//i.test(v);
const str = (v: unknown): string => (typeof v === "string" ? v : "");

function newSummary(text: string): GeneralizationData {
  return { expand: true, isActive: false, text, range: null };
}

/**
 * Places summaries read as (a,b) ranges: a < b spans this node's children a..b, (a,a) is child a's own
 * summary (first in its list), any other form is this node's own summary.
 */
function placeSummaries(node: NodeRecord, entries: Array<{ range: string; text: string }>): void {
  const own = node.data.generalization as GeneralizationData[];
  for (const { range, text } of entries) {
    const m = /^\((\d+),(\d+)\)$/.exec(range.replace(/\s+/g, ""));
    const s = newSummary(text);
    const a = m ? Number(m[1]) : NaN;
    const b = m ? Number(m[2]) : NaN;
    if (m && a < b) {
      s.range = [a, b];
      own.push(s);
    } else if (m && a === b && node.children?.[a]) {
      (node.children[a].data.generalization as GeneralizationData[]).unshift(s);
    } else own.push(s);
  }
}

function loadImageSize(url: string): Promise<{ width: number; height: number } | null> {
  if (typeof Image === "undefined") return Promise.resolve(null);
  return new Promise((resolve) => {
    const img = new Image();
    img.onload = () => resolve({ width: img.naturalWidth, height: img.naturalHeight });
    img.onerror = () => resolve(null);
    img.src = url;
  });
}

/** Note text: `plain` first; else `realHTML` reduced to text by the inert parser. */
function noteOf(notes: Json | undefined): string | undefined {
  if (!notes || typeof notes !== "object") return undefined;
  const plain = notes.plain?.content;
  if (typeof plain === "string") return plain;
  const html = notes.realHTML?.content;
  if (typeof html === "string") return getTextFromHtml(html);
  return "";
}

export async function transformXmind(
  content: string,
  files: Record<string, JSZip.JSZipObject>,
  options: XmindReadOptions = {},
): Promise<NodeRecord> {
  const { chooseSheet, maxPictureBytes = Infinity } = options;
  const sheets = JSON.parse(content) as Json[];
  if (!Array.isArray(sheets) || !sheets.length) throw new Error(ERROR_PARSE);
  const sheet = sheets.length > 1 && chooseSheet ? await chooseSheet(sheets) : sheets[0];
  if (!sheet?.rootTopic || typeof sheet.rootTopic !== "object") throw new Error(ERROR_PARSE);
  // The topics that show one picture file share one data URL, read once: a workbook may point
  // thirty topics at one large picture.
  // They are read one after another, so progress can be shown and a cancel takes effect between two.
  const pictures = new Map<string, Promise<string | null>>();
  let picturesRead = 0;
  let previous: Promise<unknown> = Promise.resolve();
  const readPicture = (name: string, file: JSZip.JSZipObject, ext: string): Promise<string | null> => {
    let url = pictures.get(name);
    if (!url) {
      url = previous.then(async () => {
        if (options.cancelled?.()) throw new Error(ERROR_CANCELLED);
        const bytes = await entryBytes(file, maxPictureBytes);
        options.onProgress?.(++picturesRead, pictures.size);
        if (bytes === PICTURE_TOO_LARGE) {
          options.onPictureTooLarge?.(name);
          return null;
        }
        return `data:image/${ext};base64,${base64Of(bytes)}`;
      });
      previous = url.catch(() => undefined);
      pictures.set(name, url);
    }
    return url;
  };
  const waits: Promise<void>[] = [];

  const convert = (topic: Json): NodeRecord => {
    const node: NodeRecord = { data: { text: str(topic.title), generalization: [] }, children: [] };
    const note = noteOf(topic.notes);
    if (note !== undefined) node.data.note = note;
    if (isWebLink(topic.href)) node.data.hyperlink = topic.href;
    const labels = Array.isArray(topic.labels)
      ? topic.labels.filter((l: unknown) => typeof l === "string")
      : [];
    if (labels.length) node.data.tag = labels;
    const src = str(topic.image?.src);
    const ext = /\.([a-z0-9]+)$/i.exec(src)?.[1]?.toLowerCase();
    if (ext && IMAGE_TYPES.includes(ext)) {
      const name = `resources/${src.split("/").pop()}`;
      const file = files[name];
      if (file) {
        const picture = readPicture(name, file, ext);
        waits.push(
          (async () => {
            try {
              const url = await picture;
              if (url === null) return;
              let width = Number(topic.image.width) || 0;
              let height = Number(topic.image.height) || 0;
              if (!width && !height)
                ({ width, height } = (await loadImageSize(url)) ?? { width: 0, height: 0 });
              node.data.image = url;
              node.data.imageSize = { width, height };
            } catch (e) {
              if (e instanceof Error && e.message === ERROR_CANCELLED) throw e;
              // A picture that cannot be read is skipped.
            }
          })(),
        );
      }
    }
    const attached: Json[] = Array.isArray(topic.children?.attached) ? topic.children.attached : [];
    node.children = attached.filter((t) => t && typeof t === "object").map(convert);
    const summaryTopics: Json[] = Array.isArray(topic.children?.summary) ? topic.children.summary : [];
    const entries = (Array.isArray(topic.summaries) ? (topic.summaries as Json[]) : [])
      .filter((s) => s && typeof s === "object")
      .map((s) => ({
        range: str(s.range),
        text: str(summaryTopics.find((t) => t?.id === s.topicId)?.title),
      }));
    placeSummaries(node, entries);
    return node;
  };

  const root = convert(sheet.rootTopic);
  await Promise.all(waits);
  return root;
}

// The XML form ----------------------------------------------------------------------------------------
// Read in document order (each element {tag: [children], ":@": attributes}), so mixed text stays in order.

type XmlNode = Record<string, any>;

const tagOf = (el: XmlNode): string => Object.keys(el).find((k) => k !== ":@") ?? "";
const kids = (el: XmlNode | undefined): XmlNode[] => {
  const v = el ? el[tagOf(el)] : undefined;
  return Array.isArray(v) ? v : [];
};
const attr = (el: XmlNode | undefined, name: string): unknown => el?.[":@"]?.[`@_${name}`];
const childNamed = (el: XmlNode | undefined, tag: string) => kids(el).find((k) => tagOf(k) === tag);
const childrenNamed = (el: XmlNode | undefined, tag: string) => kids(el).filter((k) => tagOf(k) === tag);

/** All text inside an element, in document order. */
function textOf(el: XmlNode | undefined): string {
  if (!el) return "";
  if ("#text" in el) return String(el["#text"]);
  return kids(el).map(textOf).join("");
}

function findFirstTopic(list: XmlNode[]): XmlNode | null {
  for (const el of list) {
    if (tagOf(el) === "topic") return el;
    const found = findFirstTopic(kids(el));
    if (found) return found;
  }
  return null;
}

export function transformOldXmind(tree: XmlNode[]): NodeRecord {
  const rootTopic = findFirstTopic(tree);
  if (!rootTopic) throw new Error(ERROR_PARSE);

  const convert = (topic: XmlNode): NodeRecord => {
    const node: NodeRecord = { data: { text: "", generalization: [] }, children: [] };
    // Each piece on its own: one that cannot be read is skipped and the rest is kept.
    const tryPiece = (fn: () => void) => {
      try {
        fn();
      } catch {
        /* skipped */
      }
    };
    tryPiece(() => (node.data.text = textOf(childNamed(topic, "title"))));
    tryPiece(() => {
      const notes = childNamed(topic, "notes");
      if (!notes) return;
      const plain = childNamed(notes, "plain");
      node.data.note = plain ? textOf(plain) : textOf(childNamed(notes, "html"));
    });
    tryPiece(() => {
      const href = attr(topic, "xlink:href");
      if (isWebLink(href)) node.data.hyperlink = href;
    });
    tryPiece(() => {
      const labels = childrenNamed(childNamed(topic, "labels"), "label")
        .map(textOf)
        .filter((l) => l);
      if (labels.length) node.data.tag = labels;
    });
    const groups = childrenNamed(childNamed(topic, "children"), "topics");
    tryPiece(() => {
      const attached = groups.find((g) => attr(g, "type") === "attached");
      node.children = childrenNamed(attached, "topic").map(convert);
    });
    tryPiece(() => {
      const summaryTopics = childrenNamed(
        groups.find((g) => attr(g, "type") === "summary"),
        "topic",
      );
      const entries = childrenNamed(childNamed(topic, "summaries"), "summary").map((s) => ({
        range: str(attr(s, "range")),
        text: textOf(
          childNamed(
            summaryTopics.find((t) => attr(t, "id") === attr(s, "topic-id")),
            "title",
          ),
        ),
      }));
      placeSummaries(node, entries);
    });
    return node;
  };
  return convert(rootTopic);
}

export function xmlToTree(xml: string): XmlNode[] {
  return new XMLParser({
    ignoreAttributes: false,
    attributeNamePrefix: "@_",
    preserveOrder: true,
    parseTagValue: false,
    parseAttributeValue: false,
    trimValues: false,
  }).parse(xml) as XmlNode[];
}

export async function parseXmindFile(
  file: Blob | ArrayBuffer | Uint8Array,
  options: XmindReadOptions | ChooseSheet = {},
): Promise<NodeRecord> {
  const opts = typeof options === "function" ? { chooseSheet: options } : options;
  const zip = await JSZip.loadAsync(file);
  const json = zip.file("content.json");
  if (json) return transformXmind(await json.async("string"), zip.files, opts);
  const xml = zip.file("content.xml") ?? zip.file("/content.xml");
  if (xml) return transformOldXmind(xmlToTree(await xml.async("string")));
  throw new Error(ERROR_PARSE);
}
