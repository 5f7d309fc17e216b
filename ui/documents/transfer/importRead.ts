// Reading an imported file's bytes into what a new map is made of, with every refusal worded for the
// user. Runs in the import worker (see importWorker.ts), so it reaches for no page or DOM state.
import { parseXmindFile, XmindReadError, type XmindFailure } from "../../editor/engine/export/xmind/parse";
import { MAX_TREE_DEPTH, TreeTooDeepError, treeDepth } from "../../editor/engine/utils/tree";
import type { NodeRecord } from "../../editor/engine/utils/types";
import { readHtmlData } from "../export/html";
import { importKindOf } from "./kindOf";
import {
  MAX_IMPORT_FILE_BYTES,
  MAX_IMPORT_MAP_BYTES,
  MAX_IMPORT_NODES,
  MAX_IMPORT_PICTURE_BYTES,
  ImportError,
  checkImportSize,
  fileTooLarge,
  tooManyNodes,
} from "./limits";

/** The back end's refusal of a file larger than the limit it was given. */
export const FILE_TOO_LARGE = "열기 실패: 파일이 너무 큽니다";

export const NOT_OUR_HTML = "브렐로마시에서 내보낸 HTML 파일이 아닙니다";
export const NOT_A_ZIP = "XMind 파일이 아닙니다 (zip 압축 파일이 아님)";
export const DAMAGED_XMIND = "XMind 파일이 손상되어 내용을 읽을 수 없습니다";
export const NOT_JSON = "JSON 형식이 아니거나 손상된 파일입니다";
export const NOT_TEXT = "텍스트(UTF-8) 파일이 아니어서 개요로 읽을 수 없습니다";
export const UNREADABLE = "파일을 읽을 수 없습니다";
export const TOO_DEEP = `가져올 맵이 너무 깊습니다 (최대 ${MAX_TREE_DEPTH}단계)`;

export class ImportCancelled extends Error {}

export type ImportRead =
  /** An XMind workbook's root node, and the count of pictures left out as too large. */
  | { kind: "xmind"; root: NodeRecord; picturesLeftOut: number }
  /** The parsed data of a JSON file or of an HTML export, checked for size and depth. */
  | { kind: "data"; data: unknown }
  /** An outline's text, for the back end to read. */
  | { kind: "outline"; text: string };

export interface ImportHooks {
  onProgress?(text: string): void;
  cancelled?(): boolean;
}

const XMIND_FAILURES: Record<Exclude<XmindFailure, "cancelled">, string> = {
  "not-zip": NOT_A_ZIP,
  damaged: DAMAGED_XMIND,
  "too-deep": TOO_DEEP,
  "too-large": `XMind 파일의 압축을 풀면 너무 큽니다 (최대 ${MAX_IMPORT_MAP_BYTES / (1024 * 1024)} MB)`,
};

/**
 * The back end writes and reads map files nested at most this deep, and the map's root sits three
 * levels inside its file (the file, `mindMap`, `root`).
 */
const MAX_FILE_NESTING = 2048;
const ROOT_NESTING = 2;

/** True when a value nests arrays and objects deeper than `limit`; walked without recursion. */
function nestsDeeper(value: unknown, limit: number): boolean {
  const todo: Array<[unknown, number]> = [[value, 1]];
  while (todo.length) {
    const [v, d] = todo.pop()!;
    if (v === null || typeof v !== "object") continue;
    if (d > limit) return true;
    for (const e of Array.isArray(v) ? v : Object.values(v)) todo.push([e, d + 1]);
  }
  return false;
}

/** Refuses a tree too deep for the editor, or nested too deep for a map file. */
function checkDepth(root: object): void {
  if (treeDepth(root) > MAX_TREE_DEPTH || nestsDeeper(root, MAX_FILE_NESTING - ROOT_NESTING))
    throw new ImportError(TOO_DEEP);
}

function lineCount(text: string): number {
  let n = 1;
  for (let i = text.indexOf("\n"); i >= 0; i = text.indexOf("\n", i + 1)) n++;
  return n;
}

function decode(bytes: Uint8Array): string {
  try {
    return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
  } catch {
    throw new ImportError(NOT_TEXT);
  }
}

/** The map data a JSON file or an HTML export carries; its tree checked for depth and size. */
function readData(kind: "json" | "html", text: string): unknown {
  let data: unknown;
  if (kind === "html") {
    data = readHtmlData(text);
    if (data === null) throw new ImportError(NOT_OUR_HTML);
  } else {
    try {
      data = JSON.parse(text);
    } catch (e) {
      throw new ImportError(e instanceof RangeError ? TOO_DEEP : NOT_JSON);
    }
  }
  const map = data as { mindMap?: { root?: unknown }; root?: unknown } | null;
  const root = (map && typeof map === "object" && (map.mindMap?.root ?? map.root)) || null;
  if (root && typeof root === "object") {
    checkDepth(root);
    checkImportSize(root as NodeRecord);
  }
  return data;
}

/**
 * What a new map is made of, read from a file's name and bytes. Refusals throw ImportError with the
 * user's message; a cancel noticed between pictures throws ImportCancelled.
 */
export async function readImport(
  name: string,
  bytes: Uint8Array,
  hooks: ImportHooks = {},
): Promise<ImportRead> {
  if (bytes.length > MAX_IMPORT_FILE_BYTES) throw fileTooLarge();
  const kind = importKindOf(name);
  if (kind === "xmind") {
    let picturesLeftOut = 0;
    let root: NodeRecord;
    try {
      root = await parseXmindFile(bytes, {
        maxPictureBytes: MAX_IMPORT_PICTURE_BYTES,
        maxUnpackedBytes: MAX_IMPORT_MAP_BYTES,
        onPictureTooLarge: () => (picturesLeftOut += 1),
        onProgress: (done, total) => hooks.onProgress?.(`가져오는 중 · 그림 ${done}/${total}`),
        cancelled: () => hooks.cancelled?.() ?? false,
      });
    } catch (e) {
      if (e instanceof XmindReadError && e.reason === "cancelled") throw new ImportCancelled();
      throw new ImportError(
        e instanceof XmindReadError ? XMIND_FAILURES[e.reason as "damaged"] : DAMAGED_XMIND,
      );
    }
    checkDepth(root);
    checkImportSize(root);
    return { kind: "xmind", root, picturesLeftOut };
  }
  const text = decode(bytes);
  if (kind === "outline") {
    if (lineCount(text) > MAX_IMPORT_NODES) throw tooManyNodes();
    return { kind: "outline", text };
  }
  return { kind: "data", data: readData(kind, text) };
}

/** The text shown after "가져오기 실패: ": a refusal's own words, never an exception's. */
export function importFailureText(e: unknown): string {
  if (e instanceof ImportError) return e.message;
  // The back end's failures come as its own Korean texts ("열기 실패: …", "저장 실패: …").
  if (typeof e === "string") return e === FILE_TOO_LARGE ? fileTooLarge().message : e;
  // The deepest files overflow a parser's or a copy's stack.
  if (e instanceof TreeTooDeepError || e instanceof RangeError) return TOO_DEEP;
  return UNREADABLE;
}
