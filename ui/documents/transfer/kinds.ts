// What the export and import of maps agree on: the kinds with their extensions and dialog filters,
// the file names proposed and chosen, and how a carried map is read back before any map is created.
import { MAX_TREE_DEPTH, TreeTooDeepError, treeDepth, type NodeRecord } from "../../editor/engine";
import { isObject } from "../../app/settings/settings";
import { titleFromRootText } from "../rules";
import { ImportError } from "./limits";

export { importKindOf, type ImportKind } from "./kindOf";

export type ExportKind = "png" | "svg" | "pdf" | "xmind" | "docx" | "html" | "md" | "json";

interface KindInfo {
  ext: string;
  /** Written as text through `write_text_file`; the others are bytes. */
  text: boolean;
  mime: string;
}

export const EXPORT_KINDS: Record<ExportKind, KindInfo> = {
  png: { ext: "png", text: false, mime: "image/png" },
  svg: { ext: "svg", text: false, mime: "image/svg+xml" },
  pdf: { ext: "pdf", text: false, mime: "application/pdf" },
  xmind: { ext: "xmind", text: false, mime: "application/zip" },
  docx: {
    ext: "docx",
    text: false,
    mime: "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
  },
  html: { ext: "html", text: true, mime: "text/html" },
  md: { ext: "md", text: true, mime: "text/markdown" },
  json: { ext: "bmap", text: true, mime: "application/json" },
};

/** The save dialog's one filter: the extension, named in upper case. */
export function saveFilter(kind: ExportKind): { name: string; extensions: string[] } {
  const { ext } = EXPORT_KINDS[kind];
  return { name: ext.toUpperCase(), extensions: [ext] };
}

export const OPEN_FILTER = {
  name: "마인드맵·문서",
  extensions: ["md", "markdown", "txt", "xmind", "bmap", "json", "html"],
};
export const BROWSER_ACCEPT = ".md,.markdown,.txt,.xmind,.bmap,.json,.html";

/**
 * The proposed file name: the title and the extension. A "/" would make the title a folder path and
 * control characters are refused by file choosers, so both become "_".
 */
export function proposedFileName(title: string, ext: string): string {
  // eslint-disable-next-line no-control-regex
  const safe = title.replace(/[/\u0000-\u001f\u007f]/g, "_").trim();
  return `${safe || "마인드맵"}.${ext}`;
}

/** The GTK chooser keeps a name typed without an extension as it is: the kind's extension is added. */
export function withExtension(path: string, ext: string): string {
  return fileNameOfPath(path).includes(".") ? path : `${path}.${ext}`;
}

/** The last part of a chosen path; on Linux a backslash is an ordinary character of a name. */
export function fileNameOfPath(path: string): string {
  return path.slice(path.lastIndexOf("/") + 1);
}

/** The file name without its last extension. */
export function baseName(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot > 0 ? name.slice(0, dot) : name;
}

/** The content of a ".bmap" export and the data an HTML export carries. */
export function exportWrapper(title: string, mindMap: unknown) {
  return { format: "brellowmarsh", version: 1, title, mindMap };
}

export const NO_ROOT_ERROR = "맵의 중심 주제(root)가 없는 파일입니다";

/**
 * The map an imported export wrapper or bare Map object holds, and its title. A Map object without a
 * root node, or too deep for the engine, is refused here: before any map is created for it.
 */
export function readImportedMap(
  data: unknown,
  base: string,
): { title: string; mindMap: Record<string, unknown> } {
  if (!isObject(data)) throw new ImportError(NO_ROOT_ERROR);
  const mindMap = isObject(data.mindMap) ? data.mindMap : data;
  const root = mindMap.root;
  if (!isObject(root) || !isObject(root.data)) throw new ImportError(NO_ROOT_ERROR);
  if (treeDepth(root as unknown as NodeRecord) > MAX_TREE_DEPTH) throw new TreeTooDeepError();
  const title =
    typeof data.title === "string" && data.title ? data.title : titleFromRootText(root.data.text, base);
  return { title, mindMap };
}

/** The text shown after an operation's prefix: a back-end message as it is, an error with its type. */
export function failureText(e: unknown): string {
  if (e instanceof Error) return `${e.name}: ${e.message}`;
  return String(e);
}
