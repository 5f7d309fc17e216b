// The export plug-in: the drawn map as SVG, PNG, and (through their own plug-ins) PDF and XMind, plus
// the text kinds. Every kind answers a data URL; a failure rejects, and the facade reports it.
import type { MindMap } from "../facade/MindMap";
import type { MindMapNode } from "../node/MindMapNode";
import { getTextFromHtml } from "../utils/html";
import type { NodeRecord } from "../utils/types";
import { dataUrlToBytes, textToDataUrl } from "./dataUrl";
import { canvasSize, cleanSvgText, embedFonts, inlinePictures } from "./prepare";
import type { Rect } from "./snapshot";

export const ERROR_NO_PDF_PLUGIN = "请注册ExportPDF插件";
export const ERROR_NO_XMIND_PLUGIN = "请注册ExportXMind插件";

interface PdfPlugin {
  pdf(name: string, png: string): Promise<string>;
}
interface XmindPlugin {
  xmind(data: NodeRecord, name: string): Promise<string>;
}

interface PreparedSvg {
  svg: SVGSVGElement;
  width: number;
  height: number;
  clipData: Rect | null;
}

function loadImage(url: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const img = new Image();
    img.onload = () => resolve(img);
    img.onerror = () => reject(new Error("the map picture failed to load"));
    img.src = url;
  });
}

const serialize = (svg: SVGSVGElement) => cleanSvgText(new XMLSerializer().serializeToString(svg));

export class Export {
  static instanceName = "doExport";
  private mindMap: MindMap;

  constructor({ mindMap }: { mindMap: MindMap }) {
    this.mindMap = mindMap;
  }

  /** Holds no listeners or elements: nothing to release. */
  beforePluginRemove(): void {}

  async export(
    kind: string,
    download = true,
    name = "思维导图",
    ...args: unknown[]
  ): Promise<string | undefined> {
    let result: string;
    switch (kind) {
      case "png":
        result = await this.png(name, ...(args as [boolean?, MindMapNode?, boolean?]));
        break;
      case "jpg":
        result = await this.jpg(name, ...(args as [boolean?, MindMapNode?, boolean?]));
        break;
      case "svg":
        result = await this.svg(name);
        break;
      case "pdf":
        result = await this.pdf(name, ...(args as [boolean?, boolean?]));
        break;
      case "xmind":
        result = await this.xmind(name);
        break;
      case "json":
      case "map":
        result = textToDataUrl(JSON.stringify(this.mindMap.getData(true)), "application/json");
        break;
      case "md":
        result = textToDataUrl(this.md(), "text/markdown");
        break;
      case "txt":
        result = textToDataUrl(this.txt(), "text/plain");
        break;
      default:
        return undefined;
    }
    if (download) this.download(result, `${name}.${kind}`);
    return result;
  }

  private download(url: string, fileName: string): void {
    const a = document.createElement("a");
    a.href = url;
    a.download = fileName;
    a.click();
  }

  private backgroundColor(): string {
    return String(this.mindMap.getThemeConfig("backgroundColor") || "#fff");
  }

  /** Editor closed, every node drawn, the snapshot taken, its pictures made data URLs. */
  private async prepareSvg(node?: MindMapNode | null): Promise<PreparedSvg> {
    const mm = this.mindMap;
    mm.textEdit.hideEditTextBox();
    if (mm.opt.openPerformance) mm.renderer.forceLoadNode();
    await mm.whenSettled();
    const snap = mm.getSvgData({ paddingX: mm.opt.exportPaddingX, paddingY: mm.opt.exportPaddingY, node });
    await inlinePictures(snap.svg, (error) => mm.opt.errorHandler("export_load_image_error", error));
    return snap;
  }

  async svg(name: string): Promise<string> {
    const { svg } = await this.prepareSvg();
    const title = svg.ownerDocument.createElementNS("http://www.w3.org/2000/svg", "title");
    title.textContent = name;
    svg.insertBefore(title, svg.firstChild);
    svg.style.backgroundColor = this.backgroundColor();
    return textToDataUrl(serialize(svg), "image/svg+xml");
  }

  private async canvas(transparent: boolean, node?: MindMapNode | null): Promise<HTMLCanvasElement> {
    const { svg, width, height, clipData } = await this.prepareSvg(node);
    await embedFonts(svg);
    const img = await loadImage(textToDataUrl(serialize(svg), "image/svg+xml"));
    const clip = clipData ?? { x: 0, y: 0, width, height };
    const opt = this.mindMap.opt;
    const ratio = Math.max(globalThis.devicePixelRatio || 1, Number(opt.minExportImgCanvasScale) || 1);
    const size = canvasSize(clip.width, clip.height, ratio, Number(opt.maxCanvasSize) || 16384);
    const canvas = document.createElement("canvas");
    canvas.width = size.width;
    canvas.height = size.height;
    const ctx = canvas.getContext("2d");
    if (!ctx) throw new Error("no canvas drawing context");
    if (!transparent) {
      ctx.fillStyle = this.backgroundColor();
      ctx.fillRect(0, 0, size.width, size.height);
    }
    ctx.drawImage(img, clip.x, clip.y, clip.width, clip.height, 0, 0, size.width, size.height);
    return canvas;
  }

  /** A canvas past the browser's limit encodes as "data:,": that is a failure, not an empty picture. */
  private encode(canvas: HTMLCanvasElement, type: string): string {
    const url = canvas.toDataURL(type);
    const bytes = url.startsWith(`data:${type};base64,`) ? dataUrlToBytes(url) : null;
    if (!bytes?.length)
      throw new Error(`the picture could not be encoded (${canvas.width}×${canvas.height})`);
    return url;
  }

  async png(
    name: string,
    transparent = false,
    node: MindMapNode | null = null,
    _fitBackground = false,
  ): Promise<string> {
    void name;
    return this.encode(await this.canvas(transparent, node), "image/png");
  }

  async jpg(
    name: string,
    transparent = false,
    node: MindMapNode | null = null,
    _fitBackground = false,
  ): Promise<string> {
    void name;
    return this.encode(await this.canvas(transparent, node), "image/jpeg");
  }

  async pdf(name: string, transparent = false, fitBackground = false): Promise<string> {
    const plugin = this.mindMap["doExportPDF"] as PdfPlugin | undefined;
    if (!plugin) throw new Error(ERROR_NO_PDF_PLUGIN);
    return plugin.pdf(name, await this.png(name, transparent, null, fitBackground));
  }

  async xmind(name: string): Promise<string> {
    const plugin = this.mindMap["doExportXMind"] as XmindPlugin | undefined;
    if (!plugin) throw new Error(ERROR_NO_XMIND_PLUGIN);
    const data = this.mindMap.getData();
    if (!data) throw new Error("the map is empty");
    return plugin.xmind(data, name);
  }

  md(): string {
    return textTree(this.mindMap.getData(), (depth, text) =>
      depth < 6 ? `${"#".repeat(depth + 1)} ${text}` : `${"   ".repeat(depth - 5)}* ${text}`,
    );
  }

  txt(): string {
    return textTree(this.mindMap.getData(), (depth, text) => `${"   ".repeat(depth)} ${text}`);
  }
}

const plain = (data: NodeRecord["data"]) =>
  data.richText ? getTextFromHtml(String(data.text ?? "")) : String(data.text ?? "");

/** One line per node depth first, its summaries in brackets, a blank line, then the note. */
function textTree(root: NodeRecord | undefined, line: (depth: number, text: string) => string): string {
  let out = "";
  const visit = (node: NodeRecord, depth: number) => {
    const g = node.data.generalization;
    const summaries = (Array.isArray(g) ? g : g ? [g] : []).map((s) => plain(s));
    out += line(depth, plain(node.data)) + (summaries.length ? ` [${summaries.join(",")}]` : "") + "\n\n";
    if (node.data.note) out += `${String(node.data.note)}\n\n`;
    for (const c of node.children ?? []) visit(c, depth + 1);
  };
  if (root) visit(root, 0);
  return out;
}
