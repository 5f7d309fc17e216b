// Reads XMind workbooks, the current JSON-based form and the older XML-based one, into a node tree.
// The nodes carry no uids; the engine gives them when the tree is loaded.
import { XMLParser } from "fast-xml-parser";
import JSZip from "jszip";
import { getTextFromHtml } from "../../utils/html";
import { MAX_TREE_DEPTH } from "../../utils/tree";
import type { GeneralizationData, NodeRecord } from "../../utils/types";

/** Why a workbook could not be read; the caller words it for the user. */
export type XmindFailure = "not-zip" | "damaged" | "too-deep" | "too-large" | "cancelled";

export class XmindReadError extends Error {
  constructor(readonly reason: XmindFailure) {
    super(`XMind: ${reason}`);
    this.name = "XmindReadError";
  }
}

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
  /**
   * The bytes the archive's entries may unpack to, all together; past it the reading stops. A file
   * of a few hundred kilobytes can unpack to gigabytes.
   */
  maxUnpackedBytes?: number;
}

const TOO_LARGE = Symbol("too large");

/** JSZip's documented entry stream, which its type declarations leave out. */
interface EntryStream {
  on(event: "data", f: (chunk: Uint8Array) => void): EntryStream;
  on(event: "error", f: (e: unknown) => void): EntryStream;
  on(event: "end", f: () => void): EntryStream;
  pause(): EntryStream;
  resume(): EntryStream;
}

/** The bytes of an archive entry, or TOO_LARGE as soon as more than `max` came out of it. */
function entryBytes(file: JSZip.JSZipObject, max: number): Promise<Uint8Array | typeof TOO_LARGE> {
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
          resolve(TOO_LARGE);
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

/** What is left of the bytes the archive may unpack to. */
interface Budget {
  left: number;
}

function parseContentJson(content: string): unknown {
  try {
    return JSON.parse(content);
  } catch (e) {
    // A nesting too deep for the parser's stack, or text that is not JSON.
    throw new XmindReadError(e instanceof RangeError ? "too-deep" : "damaged");
  }
}

export async function transformXmind(
  content: string,
  files: Record<string, JSZip.JSZipObject>,
  options: XmindReadOptions = {},
  budget: Budget = { left: Infinity },
): Promise<NodeRecord> {
  const { chooseSheet, maxPictureBytes = Infinity } = options;
  const sheets = parseContentJson(content) as Json[];
  if (!Array.isArray(sheets) || !sheets.length) throw new XmindReadError("damaged");
  const sheet = sheets.length > 1 && chooseSheet ? await chooseSheet(sheets) : sheets[0];
  if (!sheet?.rootTopic || typeof sheet.rootTopic !== "object") throw new XmindReadError("damaged");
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
        if (options.cancelled?.()) throw new XmindReadError("cancelled");
        const bytes = await entryBytes(file, maxPictureBytes);
        options.onProgress?.(++picturesRead, pictures.size);
        if (bytes !== TOO_LARGE && (budget.left -= bytes.length) < 0) throw new XmindReadError("too-large");
        if (bytes === TOO_LARGE) {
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

  const convert = (topic: Json, depth: number): NodeRecord => {
    if (depth > MAX_TREE_DEPTH) throw new XmindReadError("too-deep");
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
              if (e instanceof XmindReadError) throw e;
              // A picture that cannot be read is skipped.
            }
          })(),
        );
      }
    }
    const attached: Json[] = Array.isArray(topic.children?.attached) ? topic.children.attached : [];
    node.children = attached.filter((t) => t && typeof t === "object").map((t) => convert(t, depth + 1));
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

  const root = convert(sheet.rootTopic, 0);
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
  if (!rootTopic) throw new XmindReadError("damaged");

  const convert = (topic: XmlNode, depth: number): NodeRecord => {
    if (depth > MAX_TREE_DEPTH) throw new XmindReadError("too-deep");
    const node: NodeRecord = { data: { text: "", generalization: [] }, children: [] };
    // Each piece on its own: one that cannot be read is skipped and the rest is kept.
    const tryPiece = (fn: () => void) => {
      try {
        fn();
      } catch (e) {
        // A refusal of the whole workbook (too deep) is no piece to skip.
        if (e instanceof XmindReadError) throw e;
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
      node.children = childrenNamed(attached, "topic").map((t) => convert(t, depth + 1));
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
  return convert(rootTopic, 0);
}

/** Elements a workbook nests per topic level (children, topics, topic), with room for the sheet's own. */
const MAX_XML_NESTING = 3 * (MAX_TREE_DEPTH + 1) + 16;

export function xmlToTree(xml: string): XmlNode[] {
  const parser = new XMLParser({
    ignoreAttributes: false,
    attributeNamePrefix: "@_",
    preserveOrder: true,
    parseTagValue: false,
    parseAttributeValue: false,
    trimValues: false,
    maxNestedTags: MAX_XML_NESTING,
  });
  try {
    return parser.parse(xml) as XmlNode[];
  } catch (e) {
    throw new XmindReadError(e instanceof Error && /nested tags/i.test(e.message) ? "too-deep" : "damaged");
  }
}

const utf8 = new TextDecoder("utf-8");

/** An entry's text, counted against the budget. */
async function entryText(file: JSZip.JSZipObject, budget: Budget): Promise<string> {
  const bytes = await entryBytes(file, budget.left);
  if (bytes === TOO_LARGE) throw new XmindReadError("too-large");
  budget.left -= bytes.length;
  return utf8.decode(bytes);
}

/** Rejects with an XmindReadError that says why the workbook could not be read. */
export async function parseXmindFile(
  file: Blob | ArrayBuffer | Uint8Array,
  options: XmindReadOptions | ChooseSheet = {},
): Promise<NodeRecord> {
  const opts = typeof options === "function" ? { chooseSheet: options } : options;
  try {
    return await readWorkbook(file, opts);
  } catch (e) {
    if (e instanceof XmindReadError) throw e;
    // The deepest workbooks overflow a parser's stack.
    if (e instanceof RangeError) throw new XmindReadError("too-deep");
    throw new XmindReadError("damaged");
  }
}

async function readWorkbook(
  file: Blob | ArrayBuffer | Uint8Array,
  opts: XmindReadOptions,
): Promise<NodeRecord> {
  const budget: Budget = { left: opts.maxUnpackedBytes ?? Infinity };
  let zip: JSZip;
  try {
    zip = await JSZip.loadAsync(file);
  } catch {
    throw new XmindReadError((await startsLikeZip(file)) ? "damaged" : "not-zip");
  }
  const json = zip.file("content.json");
  if (json) return transformXmind(await entryText(json, budget), zip.files, opts, budget);
  const xml = zip.file("content.xml") ?? zip.file("/content.xml");
  if (xml) return transformOldXmind(xmlToTree(await entryText(xml, budget)));
  throw new XmindReadError("damaged");
}

/** A zip archive begins with a local file header's "PK\x03\x04" (or an empty one's "PK\x05\x06"). */
async function startsLikeZip(file: Blob | ArrayBuffer | Uint8Array): Promise<boolean> {
  const head =
    file instanceof Uint8Array
      ? file.subarray(0, 4)
      : new Uint8Array(file instanceof Blob ? await file.slice(0, 4).arrayBuffer() : file.slice(0, 4));
  return head[0] === 0x50 && head[1] === 0x4b && (head[2] === 3 || head[2] === 5);
}
