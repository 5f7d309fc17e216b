// Export of the open map in eight kinds, import of a file as a new map, and printing. The content comes
// from the engine and the writers; the bytes reach the disk through the back end's file commands after
// the native save or open dialog (in automation mode without a dialog), or, in a plain browser, as a
// download and from a file picker. New maps go through the document host.
import type { MindMap, NodeRecord } from "../../editor/engine";
import { dataUrlToBytes, loadExportPlugin, parseXmindFile } from "../../editor/engine";
import { treeToOutlineText } from "../../editor/outlineText";
import { findMapTheme, type MapThemeChoice } from "../../editor/themes/mapThemes";
import type { DialogFilter } from "../../bridge/internals";
import { titleFromRootText } from "../rules";
import { buildHtml, readHtmlData } from "../export/html";
import {
  BROWSER_ACCEPT,
  EXPORT_KINDS,
  OPEN_FILTER,
  baseName,
  exportWrapper,
  failureText,
  fileNameOfPath,
  importKindOf,
  proposedFileName,
  readImportedMap,
  saveFilter,
  withExtension,
  type ExportKind,
} from "./kinds";
import { printPicture } from "./print";
import {
  MAX_IMPORT_MAP_BYTES,
  MAX_IMPORT_NODES,
  MAX_IMPORT_PICTURE_BYTES,
  PICTURE_TOO_LARGE_MESSAGE,
  checkImportSize,
  mapTooLarge,
  tooManyNodes,
} from "./limits";

export const EXPORT_FAILED = "내보내기에 실패했습니다";
export const NOT_OUR_HTML = "브렐로마시에서 내보낸 HTML 파일이 아닙니다";
export const IMPORT_CANCELLED = "가져오기를 취소했습니다";

class ImportCancelled extends Error {}

/** What the transfer needs of the host, the back end, the shell and the page. */
export interface TransferDeps {
  engine(): MindMap | null;
  /** The open map's title and theme choice, or null when no map is open. */
  openMap(): { title: string; themeChoice: MapThemeChoice } | null;
  createNewMap(title: string, markdown: string): Promise<string | undefined>;
  createMapFrom(
    title: string,
    fill: (created: { title: string; mindMap: Record<string, unknown> }) => Record<string, unknown>,
  ): Promise<string>;
  backend: {
    docsDir(): Promise<string>;
    writeText(path: string, contents: string): Promise<unknown>;
    writeBinary(path: string, bytes: number[]): Promise<unknown>;
    readBinary(path: string): Promise<number[]>;
    treeToMarkdown(root: unknown): Promise<string>;
  };
  /** The shell's native dialogs; absent in a plain browser. */
  dialog?: {
    save(args: { filters: DialogFilter[]; defaultPath: string }): Promise<string | null>;
    open(args: { multiple: boolean; filters: DialogFilter[] }): Promise<string | string[] | null>;
  };
  /** Automation mode: exports go to a fixed file and no dialog opens. */
  automation(): boolean;
  toast(text: string, kind?: "info" | "error"): void;
  /**
   * A message that stays while an import runs, with a cancel button while it can still stop; null
   * takes it away.
   */
  progress(text: string | null, cancel?: () => void): void;
  /** Browser only: hands the content to the user as a download. */
  download(name: string, content: Uint8Array | string, mime: string): void;
  /** Browser only: the file the user picks, or null. */
  pickFile(): Promise<File | null>;
  /** Closes an open export menu before the work starts. */
  closeMenus(): void;
  print?: (frame: Window) => void;
}

const utf8 = new TextDecoder("utf-8");

async function engineExport(engine: MindMap, kind: string, title: string): Promise<Uint8Array> {
  const url = await engine.export(kind, false, title, false);
  const bytes = typeof url === "string" ? dataUrlToBytes(url) : null;
  if (!bytes || !bytes.length) throw new Error(EXPORT_FAILED);
  return bytes;
}

/** The Map object with its configuration and the open map's theme choice, as `save_map` sends it. */
function fullMap(engine: MindMap, choice: MapThemeChoice): Record<string, unknown> {
  const mindMap = engine.getData(true) as unknown as Record<string, unknown>;
  mindMap.bmapTheme = { ...choice };
  return mindMap;
}

async function produce(
  deps: TransferDeps,
  engine: MindMap,
  kind: ExportKind,
  open: { title: string; themeChoice: MapThemeChoice },
): Promise<Uint8Array | string> {
  const { title, themeChoice } = open;
  switch (kind) {
    case "html": {
      const svg = utf8.decode(await engineExport(engine, "svg", title)).replace(/^\s*<\?xml[^>]*\?>\s*/, "");
      const root = engine.getData() as NodeRecord;
      return buildHtml({
        title,
        svg,
        root,
        bmap: exportWrapper(title, fullMap(engine, themeChoice)),
        bg: findMapTheme(themeChoice.id).palette.bg,
      });
    }
    case "docx": {
      // The writer and its zip library load on first use, not with the page.
      const { buildDocx } = await import("../export/docx");
      return buildDocx(engine.getData() as NodeRecord, title);
    }
    case "md": {
      const root = engine.getData() as NodeRecord;
      let md = "";
      try {
        md = await deps.backend.treeToMarkdown(root);
      } catch {
        // The indented list below stands in.
      }
      return md || treeToOutlineText(root);
    }
    case "json":
      return JSON.stringify(exportWrapper(title, fullMap(engine, themeChoice)), null, 2);
    default:
      return engineExport(engine, kind, title);
  }
}

/** Where an export goes inside the shell; null when the user cancelled the dialog. */
async function chooseExportPath(deps: TransferDeps, kind: ExportKind, title: string): Promise<string | null> {
  const { ext } = EXPORT_KINDS[kind];
  if (deps.automation()) return (await deps.backend.docsDir()) + "/e2e-export." + ext;
  const path = await deps.dialog!.save({
    filters: [saveFilter(kind)],
    defaultPath: proposedFileName(title, ext),
  });
  return path ? withExtension(path, ext) : null;
}

function lineCount(text: string): number {
  let n = 1;
  for (let i = text.indexOf("\n"); i >= 0; i = text.indexOf("\n", i + 1)) n++;
  return n;
}

/** One import's progress message and cancel request. */
class ImportRun {
  cancelled = false;
  picturesLeftOut = 0;
  private creating = false;
  private ended = false;

  constructor(
    private readonly deps: TransferDeps,
    private readonly name: string,
  ) {}

  /** Shows the progress; until the map is being created, with a cancel button. */
  show(text: string): void {
    if (this.ended || this.cancelled) return;
    this.deps.progress(text, this.creating ? undefined : () => (this.cancelled = true));
  }

  /** The last point where a cancel stops the import: past it the new map is being made. */
  beforeCreate(): void {
    if (this.cancelled) throw new ImportCancelled();
    this.creating = true;
    this.show(`맵을 만드는 중 · ${this.name}`);
  }

  /** Takes the progress away; the outcome's message follows. */
  end(): void {
    this.ended = true;
    this.deps.progress(null);
  }
}

export function createTransfer(deps: TransferDeps) {
  async function exportMap(kind: ExportKind): Promise<void> {
    deps.closeMenus();
    const engine = deps.engine();
    const open = deps.openMap();
    if (!engine || !open) return;
    try {
      if (kind === "pdf" || kind === "xmind") await loadExportPlugin(engine, kind);
      const content = await produce(deps, engine, kind, open);
      const info = EXPORT_KINDS[kind];
      if (!deps.dialog) {
        deps.download(proposedFileName(open.title, info.ext), content, info.mime);
        return;
      }
      const path = await chooseExportPath(deps, kind, open.title);
      if (!path) return;
      if (typeof content === "string") await deps.backend.writeText(path, content);
      else await deps.backend.writeBinary(path, Array.from(content));
      deps.toast("내보냈습니다 · " + path);
    } catch (e) {
      deps.toast("내보내기 실패: " + failureText(e), "error");
    }
  }

  /**
   * Makes a new map of a file's bytes; answers false when the outline route already reported. Every
   * limit is checked before the map is created, and a cancel is honoured until then.
   */
  async function importBytes(name: string, bytes: Uint8Array, run: ImportRun): Promise<boolean> {
    const base = baseName(name);
    const kind = importKindOf(name);
    // A file larger than the map it may become cannot make a map within the limit either.
    if (bytes.length > MAX_IMPORT_MAP_BYTES) throw mapTooLarge();
    if (kind === "xmind") {
      const root = await parseXmindFile(bytes, {
        maxPictureBytes: MAX_IMPORT_PICTURE_BYTES,
        onPictureTooLarge: () => (run.picturesLeftOut += 1),
        onProgress: (done, total) => run.show(`가져오는 중 · 그림 ${done}/${total}`),
        cancelled: () => run.cancelled,
      }).catch((e) => {
        throw run.cancelled ? new ImportCancelled() : e;
      });
      checkImportSize(root);
      const title = titleFromRootText(root.data?.text, base);
      run.beforeCreate();
      await deps.createMapFrom(title, (created) => ({ ...created.mindMap, root }));
      return true;
    }
    if (kind === "outline") {
      const text = utf8.decode(bytes);
      if (lineCount(text) > MAX_IMPORT_NODES) throw tooManyNodes();
      run.beforeCreate();
      return (await deps.createNewMap(base, text)) !== undefined;
    }
    let data: unknown;
    if (kind === "html") {
      data = readHtmlData(utf8.decode(bytes));
      if (data === null) throw new Error(NOT_OUR_HTML);
    } else data = JSON.parse(utf8.decode(bytes));
    const { title, mindMap } = readImportedMap(data, base);
    checkImportSize(mindMap.root as NodeRecord);
    run.beforeCreate();
    await deps.createMapFrom(title, () => mindMap);
    return true;
  }

  async function importNamed(name: string, read: () => Promise<Uint8Array>): Promise<void> {
    const run = new ImportRun(deps, name);
    try {
      run.show(`가져오는 중 · ${name}`);
      const bytes = await read();
      const done = await importBytes(name, bytes, run);
      run.end();
      if (done) {
        deps.toast("가져왔습니다 · " + name);
        if (run.picturesLeftOut) deps.toast(PICTURE_TOO_LARGE_MESSAGE, "error");
      }
    } catch (e) {
      run.end();
      if (e instanceof ImportCancelled) deps.toast(IMPORT_CANCELLED);
      else deps.toast("가져오기 실패: " + failureText(e), "error");
    }
  }

  /** Imports the file at a path (the open dialog's choice, or a test's file in automation mode). */
  function importPath(path: string): Promise<void> {
    return importNamed(fileNameOfPath(path), async () => new Uint8Array(await deps.backend.readBinary(path)));
  }

  async function importFile(): Promise<void> {
    deps.closeMenus();
    if (!deps.dialog) {
      const file = await deps.pickFile();
      if (file) await importNamed(file.name, async () => new Uint8Array(await file.arrayBuffer()));
      return;
    }
    let chosen: string | string[] | null;
    try {
      chosen = await deps.dialog.open({ multiple: false, filters: [OPEN_FILTER] });
    } catch (e) {
      deps.toast("가져오기 실패: " + failureText(e), "error");
      return;
    }
    if (typeof chosen !== "string" || !chosen) return;
    await importPath(chosen);
  }

  async function printMap(): Promise<void> {
    const engine = deps.engine();
    const open = deps.openMap();
    if (!engine || !open) return;
    try {
      const url = await engine.export("png", false, open.title, false);
      if (typeof url !== "string" || !dataUrlToBytes(url)?.length) throw new Error(EXPORT_FAILED);
      printPicture(url, open.title, deps.print);
    } catch (e) {
      deps.toast("인쇄 실패: " + failureText(e), "error");
    }
  }

  return { exportMap, importFile, importPath, printMap };
}

export type Transfer = ReturnType<typeof createTransfer>;

/** Browser only: a temporary file input; resolves with the first file chosen, or null. */
export function pickFileInBrowser(): Promise<File | null> {
  return new Promise((resolve) => {
    const input = document.createElement("input");
    input.type = "file";
    input.accept = BROWSER_ACCEPT;
    input.addEventListener("change", () => resolve(input.files?.[0] ?? null), { once: true });
    input.addEventListener("cancel", () => resolve(null), { once: true });
    input.click();
  });
}

/** Browser only: the content as a download with the proposed name. */
export function downloadFile(name: string, content: Uint8Array | string, mime: string): void {
  const blob = new Blob([content as BlobPart], { type: mime });
  const url = URL.createObjectURL(blob);
  const a = document.createElement("a");
  a.href = url;
  a.download = name;
  a.click();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}
