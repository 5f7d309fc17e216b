// The PDF plug-in, loaded on first use: one page the size of the PNG, the picture over all of it.
import { jsPDF } from "jspdf";
import type { MindMap } from "../facade/MindMap";
import { bytesToDataUrl, dataUrlToBytes, pngSize } from "./dataUrl";

/** Readers refuse pages past 200 inches a side, so bigger maps are scaled in. */
export const MAX_PDF_PAGE_PT = 14400;

export function pdfPageSize(width: number, height: number): { width: number; height: number } {
  const f = Math.min(1, MAX_PDF_PAGE_PT / Math.max(width, height, 1));
  return { width: width * f, height: height * f };
}

export class ExportPDF {
  static instanceName = "doExportPDF";

  constructor(_: { mindMap: MindMap }) {}

  /** Holds nothing of the engine's: nothing to release. */
  beforePluginRemove(): void {}

  async pdf(_name: string, png: string): Promise<string> {
    const size = pngSize(dataUrlToBytes(png));
    if (!size || !size.width || !size.height) throw new Error("the map picture is not a PNG");
    const page = pdfPageSize(size.width, size.height);
    const doc = new jsPDF({
      unit: "pt",
      format: [page.width, page.height],
      // jsPDF swaps the sides to fit its default portrait unless told the page's real orientation.
      orientation: page.width > page.height ? "landscape" : "portrait",
      compress: true,
    });
    doc.addImage(png, "PNG", 0, 0, page.width, page.height);
    return bytesToDataUrl(new Uint8Array(doc.output("arraybuffer")), "application/pdf");
  }
}
