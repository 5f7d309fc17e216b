// A page around the engine with the export plug-in, for the export tests in Chromium.
import "../../../ui/fonts/fonts.css";
import { buildHtml, readHtmlData } from "../../../ui/documents/export/html";
import { dataUrlToBytes, Export, loadExportPlugin, MindMap, pngSize } from "../../../ui/editor/engine";
import type { NodeRecord } from "../../../ui/editor/engine";
import { embedFonts } from "../../../ui/editor/engine/export/prepare";
import { loadPageFontsFor } from "../../../ui/editor/engine/testing/pageEngine";
import { mapThemes } from "../../../ui/editor/themes/mapThemes";

const errors: Array<[string, string]> = [];
const font = { fontFamily: "Pretendard Variable" };
let mindMap: MindMap | null = null;

async function open(data: NodeRecord, opt: Record<string, unknown> = {}): Promise<MindMap> {
  mindMap?.destroy();
  errors.length = 0;
  // The subsets must be in before the nodes are measured: one arriving later measures them again, and
  // a size read before it would no longer be the export's.
  await loadPageFontsFor(data);
  MindMap.usePlugin(Export);
  const mm = new MindMap({
    el: document.getElementById("map")!,
    data,
    layout: "logicalStructure",
    exportPaddingX: 40,
    exportPaddingY: 40,
    themeConfig: { root: font, second: font, node: font, generalization: font },
    errorHandler: (type: string, error: unknown) =>
      errors.push([type, String((error as Error)?.message ?? error)]),
    ...opt,
  });
  mindMap = mm;
  await document.fonts.ready;
  await mm.whenSettled();
  return mm;
}

function loadImage(url: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const img = new Image();
    img.onload = () => resolve(img);
    img.onerror = reject;
    img.src = url;
  });
}

const api = {
  errors,
  async png(data: NodeRecord, opt: Record<string, unknown> = {}) {
    const mm = await open(data, opt);
    const snap = mm.getSvgData({ paddingX: 40, paddingY: 40 });
    const url = (await mm.export("png", false, "맵")) as string | undefined;
    return {
      url,
      size: url ? pngSize(dataUrlToBytes(url)) : null,
      snap: { width: snap.width, height: snap.height },
    };
  },
  async pdf(data: NodeRecord) {
    const mm = await open(data);
    await loadExportPlugin(mm, "pdf");
    const png = (await mm.export("png", false, "맵")) as string;
    const pdf = (await mm.export("pdf", false, "맵")) as string;
    return { png: pngSize(dataUrlToBytes(png)), pdf: Array.from(dataUrlToBytes(pdf)!) };
  },
  /** Dark pixels inside the root's text, in the PNG, against the pixels around it. */
  async textInk(data: NodeRecord) {
    const mm = await open(data);
    const url = (await mm.export("png", false, "맵")) as string;
    const snap = mm.getSvgData({ paddingX: 40, paddingY: 40 });
    const img = await loadImage(url);
    const scale = img.naturalWidth / snap.width;
    const root = mm.renderer.root!;
    const draw = mm.draw.node.getBBox();
    const text = root.group!.node.querySelector("text")!;
    const tb = text.getBBox();
    const m = mm.draw.node.getCTM()!.inverse().multiply(text.getCTM()!);
    const x = (m.e + tb.x - draw.x + 40) * scale;
    const y = (m.f + tb.y - draw.y + 40) * scale;
    const canvas = document.createElement("canvas");
    canvas.width = img.naturalWidth;
    canvas.height = img.naturalHeight;
    const ctx = canvas.getContext("2d")!;
    ctx.drawImage(img, 0, 0);
    const px = ctx.getImageData(x, y, tb.width * scale, tb.height * scale).data;
    const colours = new Set<string>();
    for (let i = 0; i < px.length; i += 4) colours.add(`${px[i] >> 4},${px[i + 1] >> 4},${px[i + 2] >> 4}`);
    void root;
    return { colours: colours.size, box: [x, y, tb.width * scale, tb.height * scale] };
  },
  /** The PNG of the map with every topic in the font stack `family`. */
  async pngIn(data: NodeRecord, family: string) {
    // Faces given by local() load on first use: in before the nodes are measured.
    for (const weight of ["normal", "bold"]) await document.fonts.load(`${weight} 16px ${family}`, "가A");
    const f = { fontFamily: family };
    const mm = await open(data, { themeConfig: { root: f, second: f, node: f, generalization: f } });
    return (await mm.export("png", false, "맵")) as string;
  },
  async embeddedFonts(data: NodeRecord) {
    const mm = await open(data);
    const snap = mm.getSvgData({ paddingX: 40, paddingY: 40 });
    await embedFonts(snap.svg);
    const css = snap.svg.querySelector("style")?.textContent ?? "";
    return css.split("@font-face").length - 1;
  },
  async html(data: NodeRecord) {
    const mm = await open(data, { layout: "mindMap" });
    const svgUrl = (await mm.export("svg", false, "맵")) as string;
    const svg = new TextDecoder().decode(dataUrlToBytes(svgUrl)!);
    const full = mm.getData(true);
    const bmap = { format: "brellowmarsh", version: 1, title: String(data.data.text), mindMap: full };
    const html = buildHtml({
      title: String(data.data.text),
      svg,
      root: full.root!,
      bmap,
      bg: mapThemes[2].palette.bg,
    });
    const back = readHtmlData(html) as typeof bmap;
    return {
      html,
      same: JSON.stringify(back.mindMap) === JSON.stringify(full),
      layout: back.mindMap.layout,
      theme: back.mindMap.theme,
    };
  },
};

Object.assign(window, { exportApi: api });
document.body.dataset.ready = "1";
