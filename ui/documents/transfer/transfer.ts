// Export of the open map in eight kinds, import of a file as a new map, and printing. The content comes
// from the engine and the writers; the bytes reach the disk through the back end's file commands after
// the native save or open dialog (in automation mode without a dialog), or, in a plain browser, as a
// download and from a file picker. New maps go through the document host.
import type { MindMap, NodeRecord } from "../../editor/engine";
import { dataUrlToBytes, loadExportPlugin } from "../../editor/engine";
import { treeToOutlineText } from "../../editor/outlineText";
import { findMapTheme, type MapThemeChoice } from "../../editor/themes/mapThemes";
import type { DialogFilter } from "../../bridge/internals";
import { titleFromRootText } from "../rules";
import { buildHtml } from "../export/html";
import {
  BROWSER_ACCEPT,
  EXPORT_KINDS,
  OPEN_FILTER,
  baseName,
  exportWrapper,
  failureText,
  fileNameOfPath,
  proposedFileName,
  readImportedMap,
  saveFilter,
  withExtension,
  type ExportKind,
} from "./kinds";
import { printPicture } from "./print";
import { picturesLeftOutText, webPictureAddresses } from "../webPictures";
import { MAX_IMPORT_FILE_BYTES, PICTURE_TOO_LARGE_MESSAGE, fileTooLarge } from "./limits";
import { ImportCancelled, importFailureText, type ImportRead } from "./importRead";
import { startImportRead } from "./importTask";

export { NOT_OUR_HTML } from "./importRead";

/** The back end's answers stay small enough to take in within a frame or two. */
const READ_PIECE_BYTES = 1024 * 1024;

export const EXPORT_FAILED = "내보내기에 실패했습니다";
export const IMPORT_CANCELLED = "가져오기를 취소했습니다";
/** What every refused import's message starts with. */
export const IMPORT_FAILED = "가져오기 실패: ";

/** What the transfer needs of the host, the back end, the shell and the page. */
export interface TransferDeps {
  engine(): MindMap | null;
  /** The open map's title and theme choice, or null when no map is open. */
  openMap(): { title: string; themeChoice: MapThemeChoice } | null;
  /** Creates and opens a map; a failure is shown after `failurePrefix`, and answers nothing. */
  createNewMap(title: string, markdown: string, failurePrefix: string): Promise<string | undefined>;
  createMapFrom(
    title: string,
    fill: (created: { title: string; mindMap: Record<string, unknown> }) => Record<string, unknown>,
  ): Promise<string>;
  backend: {
    docsDir(): Promise<string>;
    writeText(path: string, contents: string): Promise<unknown>;
    writeBinary(path: string, bytes: number[]): Promise<unknown>;
    readBinary(path: string, offset: number, length: number, maxBytes: number): Promise<number[]>;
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

/** One import's progress message and cancel request. */
class ImportRun {
  cancelled = false;
  picturesLeftOut = 0;
  /** Ends the reading under way, where one can be ended. */
  stop?: () => void;
  private creating = false;
  private ended = false;

  constructor(
    private readonly deps: TransferDeps,
    private readonly name: string,
  ) {}

  /** Shows the progress; until the map is being created, with a cancel button. */
  show(text: string): void {
    if (this.ended || this.cancelled) return;
    this.deps.progress(text, this.creating ? undefined : () => this.cancel());
  }

  private cancel(): void {
    this.cancelled = true;
    this.stop?.();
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

/** The kinds that carry the map as a picture: a picture given by a web address is left out of them. */
const PICTURE_KINDS: ReadonlySet<ExportKind> = new Set(["png", "svg", "pdf", "xmind", "html"]);

export function createTransfer(deps: TransferDeps) {
  function sayPicturesLeftOut(engine: MindMap, kind: ExportKind): void {
    if (!PICTURE_KINDS.has(kind)) return;
    const text = picturesLeftOutText(webPictureAddresses(engine.getData() as NodeRecord));
    if (text) deps.toast(text, "error");
  }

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
        sayPicturesLeftOut(engine, kind);
        return;
      }
      const path = await chooseExportPath(deps, kind, open.title);
      if (!path) return;
      if (typeof content === "string") await deps.backend.writeText(path, content);
      else await deps.backend.writeBinary(path, Array.from(content));
      deps.toast("내보냈습니다 · " + path);
      sayPicturesLeftOut(engine, kind);
    } catch (e) {
      deps.toast("내보내기 실패: " + failureText(e), "error");
    }
  }

  /**
   * Makes a new map of what the file was read into; answers false when the outline route already
   * reported. Every limit was checked before, and a cancel is honoured until the map is created.
   */
  async function createFrom(name: string, got: ImportRead, run: ImportRun): Promise<boolean> {
    const base = baseName(name);
    if (got.kind === "xmind") {
      const { root } = got;
      run.picturesLeftOut = got.picturesLeftOut;
      const title = titleFromRootText(root.data?.text, base);
      run.beforeCreate();
      await deps.createMapFrom(title, (created) => ({ ...created.mindMap, root }));
      return true;
    }
    if (got.kind === "outline") {
      run.beforeCreate();
      return (await deps.createNewMap(base, got.text, IMPORT_FAILED)) !== undefined;
    }
    const { title, mindMap } = readImportedMap(got.data, base);
    run.beforeCreate();
    await deps.createMapFrom(title, () => mindMap);
    return true;
  }

  async function importNamed(name: string, read: (run: ImportRun) => Promise<Uint8Array>): Promise<void> {
    const run = new ImportRun(deps, name);
    try {
      run.show(`가져오는 중 · ${name}`);
      const bytes = await read(run);
      if (run.cancelled) throw new ImportCancelled();
      // Unpacking and parsing run in the import worker; the cancel button ends it.
      const task = startImportRead(name, bytes, (text) => run.show(text));
      run.stop = task.cancel;
      const got = await task.result;
      run.stop = undefined;
      const done = await createFrom(name, got, run);
      run.end();
      if (done) {
        deps.toast("가져왔습니다 · " + name);
        if (run.picturesLeftOut) deps.toast(PICTURE_TOO_LARGE_MESSAGE, "error");
      }
    } catch (e) {
      run.end();
      if (e instanceof ImportCancelled) deps.toast(IMPORT_CANCELLED);
      else deps.toast(IMPORT_FAILED + importFailureText(e), "error");
    }
  }

  /**
   * The file's bytes from the back end in pieces, so that no one answer holds the page for long; a
   * file over the limit is refused before any of it is read.
   */
  async function readInPieces(path: string, name: string, run: ImportRun): Promise<Uint8Array> {
    const pieces: number[][] = [];
    let total = 0;
    for (;;) {
      const piece = await deps.backend.readBinary(path, total, READ_PIECE_BYTES, MAX_IMPORT_FILE_BYTES);
      if (run.cancelled) throw new ImportCancelled();
      pieces.push(piece);
      total += piece.length;
      if (piece.length < READ_PIECE_BYTES) break;
      if (total > MAX_IMPORT_FILE_BYTES) throw fileTooLarge();
      run.show(`가져오는 중 · ${name} · ${Math.round(total / (1024 * 1024))} MB`);
    }
    const bytes = new Uint8Array(total);
    let at = 0;
    for (const p of pieces) {
      bytes.set(p, at);
      at += p.length;
    }
    return bytes;
  }

  /** Imports the file at a path (the open dialog's choice, or a test's file in automation mode). */
  function importPath(path: string): Promise<void> {
    const name = fileNameOfPath(path);
    return importNamed(name, (run) => readInPieces(path, name, run));
  }

  async function importFile(): Promise<void> {
    deps.closeMenus();
    if (!deps.dialog) {
      const file = await deps.pickFile();
      if (file)
        await importNamed(file.name, async () => {
          if (file.size > MAX_IMPORT_FILE_BYTES) throw fileTooLarge();
          return new Uint8Array(await file.arrayBuffer());
        });
      return;
    }
    let chosen: string | string[] | null;
    try {
      chosen = await deps.dialog.open({ multiple: false, filters: [OPEN_FILTER] });
    } catch (e) {
      deps.toast(IMPORT_FAILED + failureText(e), "error");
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
      sayPicturesLeftOut(engine, "png");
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
