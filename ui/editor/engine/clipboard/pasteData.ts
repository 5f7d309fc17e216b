// Copied branches as clipboard text, and the checks that pasted records pass: a paste comes from
// outside the engine (another program can put any text on the clipboard), so only well-formed
// records of bounded size are taken, and every pasted node and summary gets a fresh uid.
import { createUid } from "../utils/tree";
import type { NodeData, NodeRecord } from "../utils/types";

/** Limits on one paste: enough for a large branch, far from what would stall the page. */
export const PASTE_LIMITS = { maxNodes: 10000, maxDepth: 100, maxTextLength: 32 * 1024 * 1024 };

/**
 * True when the text takes more than `limit` bytes in UTF-8, the form the clipboard hands over; a
 * string's length counts UTF-16 units, a third of the bytes of Korean text. Counted without
 * encoding the text, and only as far as needed.
 */
export function utf8LongerThan(text: string, limit: number): boolean {
  // Every UTF-16 unit takes one to three bytes (a surrogate pair four, two per unit).
  if (text.length > limit) return true;
  if (text.length * 3 <= limit) return false;
  let bytes = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c < 0x80) bytes += 1;
    else if (c < 0x800) bytes += 2;
    else if (c >= 0xd800 && c < 0xdc00 && (text.charCodeAt(i + 1) & 0xfc00) === 0xdc00) {
      bytes += 4;
      i++;
    } else bytes += 3; // a lone surrogate is written as U+FFFD
    if (bytes > limit) return true;
  }
  return false;
}

/** True when a pasted text is past the paste's size limit. */
export const pastedTextTooLong = (text: string): boolean => utf8LongerThan(text, PASTE_LIMITS.maxTextLength);

const FORBIDDEN_KEYS = new Set(["__proto__", "constructor", "prototype"]);

/** The clipboard text of copied records. */
export function copiedNodesText(records: NodeRecord[]): string {
  return JSON.stringify({ tavrolin: true, data: records });
}

const isObject = (v: unknown): v is Record<string, unknown> =>
  v !== null && typeof v === "object" && !Array.isArray(v);

/**
 * The payload of copied nodes in a value (an object, or JSON text of one, whose `tavrolin` is true),
 * or undefined when the value is no such thing. The payload's `data` is not checked here.
 */
export function copiedNodesPayload(value: unknown): unknown {
  let v = value;
  if (typeof v === "string") {
    if (pastedTextTooLong(v) || !/^\s*\{/.test(v)) return undefined;
    try {
      v = JSON.parse(v);
    } catch {
      return undefined;
    }
  }
  return isObject(v) && v.tavrolin === true ? (v.data ?? null) : undefined;
}

/** A copy of a data object without run-time keys, with `text` a string. */
function cleanData(data: Record<string, unknown>): NodeData {
  const out: NodeData = {};
  for (const [k, v] of Object.entries(data)) {
    if (k.startsWith("_") || FORBIDDEN_KEYS.has(k)) continue;
    out[k] = v;
  }
  const text = out.text;
  out.text = typeof text === "string" ? text : text === undefined || text === null ? "" : String(text);
  delete out.uid;
  delete out.isActive;
  return out;
}

/** Fresh uids for a node's summaries; entries that are not objects are dropped. */
function cleanSummaries(data: NodeData): void {
  const g = data.generalization;
  if (g === undefined || g === null) return;
  const list = (Array.isArray(g) ? g : [g]).filter(isObject).map((e) => {
    const entry = cleanData(e);
    entry.uid = createUid();
    entry.isActive = false;
    return entry;
  });
  if (Array.isArray(g)) data.generalization = list;
  else if (list.length) data.generalization = list[0];
  else delete data.generalization;
}

/**
 * Why a paste was refused: past one of the limits, holding no record at all, or a clipboard with
 * neither text nor a picture.
 */
export type PasteRefusal = "tooManyNodes" | "tooDeep" | "tooLong" | "noRecords" | "empty";

export class PasteDataError extends Error {
  constructor(
    message: string,
    readonly reason: PasteRefusal,
  ) {
    super(message);
  }
}

/**
 * Checked copies of pasted records: each must be an object whose `data` is an object; `children`
 * becomes an array (entries that are not records are dropped), run-time keys go, nodes get no uid
 * (the insert gives fresh ones) and summaries fresh uids. Throws when the paste is too large or
 * too deep, or holds no record at all.
 */
export function sanitizePastedRecords(payload: unknown): NodeRecord[] {
  const list = Array.isArray(payload) ? payload : [payload];
  let count = 0;
  const visit = (value: unknown, depth: number): NodeRecord | null => {
    if (!isObject(value) || !isObject(value.data)) return null;
    if (depth > PASTE_LIMITS.maxDepth) throw new PasteDataError("pasted branch is too deep", "tooDeep");
    if (++count > PASTE_LIMITS.maxNodes)
      throw new PasteDataError("pasted branch is too large", "tooManyNodes");
    const data = cleanData(value.data);
    cleanSummaries(data);
    const children = Array.isArray(value.children) ? value.children : [];
    return {
      data,
      children: children.map((c) => visit(c, depth + 1)).filter((c): c is NodeRecord => c !== null),
    };
  };
  const out = list.map((v) => visit(v, 1)).filter((r): r is NodeRecord => r !== null);
  if (!out.length) throw new PasteDataError("no node records in the pasted data", "noRecords");
  return out;
}

/** Lines of a pasted text: split at CR LF, LF or a lone CR, empty lines dropped. */
export function pastedLines(text: string): string[] {
  return text.split(/\r\n|\n|\r/).filter((l) => l !== "");
}
