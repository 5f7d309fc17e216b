// The XMind plug-in, loaded on first use: the map's tree as an XMind workbook data URL.
import type { MindMap } from "../facade/MindMap";
import type { NodeRecord } from "../utils/types";
import { bytesToDataUrl } from "./dataUrl";
import { transformToXmind } from "./xmind/toXmind";

export class ExportXMind {
  static instanceName = "doExportXMind";

  constructor(_: { mindMap: MindMap }) {}

  /** Holds nothing of the engine's: nothing to release. */
  beforePluginRemove(): void {}

  async xmind(data: NodeRecord, name: string): Promise<string> {
    return bytesToDataUrl(await transformToXmind(data, name), "application/zip");
  }
}
