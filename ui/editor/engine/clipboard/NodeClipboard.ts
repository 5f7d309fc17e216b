// Copy, cut and paste of branches: an in-memory copy buffer that lives as long as the engine, the
// system clipboard as JSON text of copied nodes, and pasting of plain text and pictures.
import type { MindMapNode } from "../node/MindMapNode";
import type { Renderer } from "../render/Renderer";
import { ERROR_TYPES } from "../utils/constants";
import { copyNodeTree, getTopAncestorsFomNodeList, walk } from "../utils/tree";
import type { NodeRecord } from "../utils/types";
import {
  copiedNodesPayload,
  copiedNodesText,
  PasteDataError,
  pastedLines,
  pastedTextTooLong,
  sanitizePastedRecords,
} from "./pasteData";

interface PastedPicture {
  url: string;
  width: number;
  height: number;
}

/** What the system clipboard offered: its plain text and its last picture. */
async function readSystemClipboard(): Promise<{ text: string; picture: Blob | null }> {
  const items = await navigator.clipboard.read();
  let text = "";
  let picture: Blob | null = null;
  for (const item of items) {
    for (const type of item.types) {
      if (type.startsWith("image/")) picture = await item.getType(type);
      else if (type === "text/plain") text = await (await item.getType(type)).text();
    }
  }
  return { text, picture };
}

function readAsDataUrl(blob: Blob): Promise<PastedPicture> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onerror = () => reject(reader.error);
    reader.onload = () => {
      const url = String(reader.result);
      const img = new Image();
      img.onload = () => resolve({ url, width: img.naturalWidth, height: img.naturalHeight });
      img.onerror = () => reject(new Error("picture could not be decoded"));
      img.src = url;
    };
    reader.readAsDataURL(blob);
  });
}

export class NodeClipboard {
  /** The records last copied or cut. */
  buffer: NodeRecord[] = [];

  constructor(private r: Renderer) {}

  private get mm() {
    return this.r.mindMap;
  }

  private fail(type: string, error: unknown): void {
    this.mm.opt.errorHandler(type, error);
  }

  /** The selected branches to copy, without those inside another selected branch, in tree order. */
  private takeSelection(withoutRoot: boolean): MindMapNode[] {
    const list = this.r.activeNodeList.filter((n) => !n.isGeneralization && !(withoutRoot && n.isRoot));
    const order = new Map<string, number>();
    if (this.r.renderTree) {
      let k = 0;
      walk(this.r.renderTree, null, (rec) => void order.set(String(rec.data.uid), k++), null);
    }
    return getTopAncestorsFomNodeList(list).sort((a, b) => (order.get(a.uid) ?? 0) - (order.get(b.uid) ?? 0));
  }

  private store(copies: NodeRecord[]): void {
    this.buffer = copies;
    if (this.mm.opt.disabledClipboard || !navigator.clipboard?.writeText) return;
    navigator.clipboard.writeText(copiedNodesText(copies)).catch(() => {
      // The buffer still holds the copy; only other programs miss it.
    });
  }

  copy(): void {
    const list = this.takeSelection(false);
    if (!list.length) return;
    this.store(list.map((n) => copyNodeTree(n.nodeData, { removeActive: true })));
  }

  cut(): void {
    this.mm.execCommand("CUT_NODE", (copies: NodeRecord[]) => this.store(copies));
  }

  /** Pastes records under every selected node, after checking them. */
  private pasteRecords(payload: unknown): void {
    let records: NodeRecord[];
    try {
      records = sanitizePastedRecords(payload);
    } catch (error) {
      this.fail(ERROR_TYPES.PARSE_PASTE_DATA_ERROR, error);
      return;
    }
    this.mm.execCommand("INSERT_MULTI_CHILD_NODE", [...this.r.activeNodeList], records);
  }

  private pasteText(text: string): void {
    const opt = this.mm.opt;
    const lines = pastedLines(text);
    const split = opt.handleIsSplitByWrapOnPasteCreateNewNode;
    if (lines.length > 1 && split) {
      Promise.resolve(split())
        .then((yes: unknown) => {
          if (yes) this.pasteRecords(lines.map((line) => ({ data: { text: line }, children: [] })));
          else this.mm.execCommand("INSERT_CHILD_NODE", false, [], { text });
        })
        .catch(() => this.mm.execCommand("INSERT_CHILD_NODE", false, [], { text }));
      return;
    }
    this.mm.execCommand("INSERT_CHILD_NODE", false, [], { text });
  }

  private async pastePicture(picture: Blob): Promise<void> {
    const handle = this.mm.opt.handleNodePasteImg as ((b: Blob) => Promise<PastedPicture>) | null;
    const tree = this.r.renderTree;
    let img: PastedPicture;
    try {
      img = handle ? await handle(picture) : await readAsDataUrl(picture);
    } catch (error) {
      this.fail(ERROR_TYPES.LOAD_CLIPBOARD_IMAGE_ERROR, error);
      return;
    }
    if (this.r.renderTree !== tree) return;
    for (const node of [...this.r.activeNodeList]) {
      this.mm.execCommand("SET_NODE_IMAGE", node, {
        url: img.url,
        title: "",
        width: img.width,
        height: img.height,
      });
    }
  }

  /**
   * Pastes from the system clipboard, or from the buffer when the clipboard is off or cannot be
   * read that way. Nothing is pasted when another map was loaded (or the map replaced) while the
   * clipboard was being read: the selection it would go to is gone. A clipboard with neither text
   * nor a picture is refused, so that the user hears why nothing came.
   */
  async paste(): Promise<void> {
    const mm = this.mm;
    const opt = mm.opt;
    mm.emit("paste_start");
    if (opt.disabledClipboard || !navigator.clipboard?.read) {
      if (this.buffer.length) this.pasteRecords(this.buffer);
      return;
    }
    const tree = this.r.renderTree;
    let clip: { text: string; picture: Blob | null };
    try {
      clip = await readSystemClipboard();
    } catch (error) {
      this.fail(ERROR_TYPES.READ_CLIPBOARD_ERROR, error);
      return;
    }
    if (this.r.renderTree !== tree) return;
    let text = clip.text;
    if (!text && !clip.picture && opt.clipboardTextFallback) {
      try {
        text = (await opt.clipboardTextFallback()) ?? "";
      } catch (error) {
        this.fail(ERROR_TYPES.READ_CLIPBOARD_ERROR, error);
      }
      if (this.r.renderTree !== tree) return;
    }
    if (!text && !clip.picture) {
      this.fail(
        ERROR_TYPES.READ_CLIPBOARD_ERROR,
        new PasteDataError("nothing on the clipboard to paste", "empty"),
      );
      return;
    }
    if (pastedTextTooLong(text)) {
      this.fail(ERROR_TYPES.PARSE_PASTE_DATA_ERROR, new PasteDataError("pasted text is too long", "tooLong"));
      return;
    }
    if (text) {
      let payload: unknown;
      if (opt.customHandleClipboardText) {
        try {
          const answer = await opt.customHandleClipboardText(text);
          if (answer !== undefined && answer !== null && answer !== "") {
            payload = copiedNodesPayload(answer);
            if (payload === undefined) text = typeof answer === "string" ? answer : String(answer);
          }
        } catch (error) {
          this.fail(ERROR_TYPES.CUSTOM_HANDLE_CLIPBOARD_TEXT_ERROR, error);
        }
        if (this.r.renderTree !== tree) return;
      }
      payload ??= copiedNodesPayload(text);
      if (payload !== undefined) this.pasteRecords(payload);
      else this.pasteText(text);
    }
    if (clip.picture && (!text || !opt.onlyPasteTextWhenHasImgAndText)) await this.pastePicture(clip.picture);
  }
}
