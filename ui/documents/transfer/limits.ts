// How large an imported map may become. A small file can describe a huge map (an XMind workbook may
// point thirty topics at one 20 MB picture, and each topic then carries its own copy), and a map the
// page cannot draw would hang it at every start. Imports past these limits are refused before any
// map is created.
import type { NodeRecord } from "../../editor/engine";

const MB = 1024 * 1024;

/** A picture file larger than this is left out of an import (the topic keeps its text). */
export const MAX_IMPORT_PICTURE_BYTES = 10 * MB;
/** The text the new map's file would hold, pictures included (UTF-16 units, about bytes). */
export const MAX_IMPORT_MAP_BYTES = 50 * MB;
export const MAX_IMPORT_NODES = 200_000;

export const PICTURE_TOO_LARGE_MESSAGE = `그림이 너무 커서 가져오지 않았습니다 (최대 ${MAX_IMPORT_PICTURE_BYTES / MB} MB)`;

/** A file the import refuses; its message says what is wrong with the file and is shown as it is. */
export class ImportError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "ImportError";
  }
}

export class ImportTooLargeError extends ImportError {
  constructor(message: string) {
    super(message);
    this.name = "ImportTooLargeError";
  }
}

/** No file larger than the map it may become is read at all. */
export const MAX_IMPORT_FILE_BYTES = MAX_IMPORT_MAP_BYTES;

export const fileTooLarge = () =>
  new ImportTooLargeError(`파일이 너무 큽니다 (최대 ${MAX_IMPORT_FILE_BYTES / MB} MB)`);
export const mapTooLarge = () =>
  new ImportTooLargeError(`가져올 맵이 너무 큽니다 (최대 ${MAX_IMPORT_MAP_BYTES / MB} MB)`);
export const tooManyNodes = () =>
  new ImportTooLargeError(
    `가져올 맵의 주제가 너무 많습니다 (최대 ${MAX_IMPORT_NODES.toLocaleString("ko-KR")}개)`,
  );

/** The size a value adds to the map's text; strings by length, without building the whole text. */
function sizeOf(v: unknown): number {
  if (typeof v === "string") return v.length + 2;
  if (v === null || typeof v !== "object") return String(v).length;
  if (Array.isArray(v)) return v.reduce((s: number, e) => s + sizeOf(e) + 1, 2);
  let s = 2;
  for (const [k, e] of Object.entries(v)) s += k.length + 4 + sizeOf(e);
  return s;
}

/**
 * Throws ImportTooLargeError when the tree has more nodes or more text than an import may make. The
 * walk stops at the first limit passed, so a map of a gigabyte is refused without being measured whole.
 */
export function checkImportSize(root: NodeRecord, extra = 0): void {
  let nodes = 0;
  let bytes = extra;
  const todo: NodeRecord[] = [root];
  while (todo.length) {
    const node = todo.pop()!;
    if (++nodes > MAX_IMPORT_NODES) throw tooManyNodes();
    bytes += sizeOf(node.data) + 32;
    if (bytes > MAX_IMPORT_MAP_BYTES) throw mapTooLarge();
    if (Array.isArray(node.children))
      for (const c of node.children) if (c && typeof c === "object") todo.push(c);
  }
}
