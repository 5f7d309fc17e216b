// The PDF and XMind parts (and their libraries) load the first time they are needed, in their own chunks.
import type { MindMap } from "../facade/MindMap";
import type { NodeRecord } from "../utils/types";
import type { ChooseSheet, XmindReadOptions } from "./xmind/parse";

/** Registers the plug-in an export kind needs, loading it on first use. */
export async function loadExportPlugin(mindMap: MindMap, kind: string): Promise<void> {
  if (kind === "pdf" && !mindMap["doExportPDF"]) {
    const { ExportPDF } = await import("./ExportPDF");
    mindMap.addPlugin(ExportPDF);
  } else if (kind === "xmind" && !mindMap["doExportXMind"]) {
    const { ExportXMind } = await import("./ExportXMind");
    mindMap.addPlugin(ExportXMind);
  }
}

/** The map's root node from an XMind workbook; rejects with an XmindReadError saying why not. */
export async function parseXmindFile(
  file: Blob | ArrayBuffer | Uint8Array,
  options?: XmindReadOptions | ChooseSheet,
): Promise<NodeRecord> {
  const { parseXmindFile: parse } = await import("./xmind/parse");
  return parse(file, options);
}
