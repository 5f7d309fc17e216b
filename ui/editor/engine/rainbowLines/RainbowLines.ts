// Gives every first-level branch its own line colour: the lines to a first-level node and all
// lines below it take the colour of that node's position among the root's children.
import type { MindMap } from "../facade/MindMap";
import { walk } from "../utils/tree";
import type { NodeRecord } from "../utils/types";

export const DEFAULT_RAINBOW_COLORS = [
  "rgb(255, 213, 73)",
  "rgb(255, 136, 126)",
  "rgb(107, 225, 141)",
  "rgb(151, 171, 255)",
  "rgb(129, 220, 242)",
  "rgb(255, 163, 125)",
  "rgb(152, 132, 234)",
];

export interface RainbowLinesConfig {
  open: boolean;
  colorsList: string[];
}

/** The part of a node the colour needs: its level, its parent and its record. */
export interface RainbowTarget {
  layerIndex: number;
  parent: RainbowTarget | null;
  nodeData: NodeRecord;
}

/** The colour of the line ending at the node; undefined when off or for the root. */
export function rainbowColor(
  config: RainbowLinesConfig,
  root: NodeRecord | null,
  node: RainbowTarget,
): string | undefined {
  if (!config.open || !root || node.layerIndex < 1) return undefined;
  let first: RainbowTarget = node;
  while (first.layerIndex > 1 && first.parent) first = first.parent;
  const uid = first.nodeData.data?.uid;
  const p = (root.children ?? []).findIndex((c) => c === first.nodeData || (uid && c.data?.uid === uid));
  if (p < 0) return undefined;
  const list = config.colorsList.length ? config.colorsList : DEFAULT_RAINBOW_COLORS;
  return list[p % list.length];
}

export class RainbowLines {
  static instanceName = "rainbowLines";
  private mindMap: MindMap;

  constructor({ mindMap }: { mindMap: MindMap }) {
    this.mindMap = mindMap;
  }

  private get config(): RainbowLinesConfig {
    const c = this.mindMap.opt.rainbowLinesConfig as Partial<RainbowLinesConfig> | undefined;
    return { open: !!c?.open, colorsList: Array.isArray(c?.colorsList) ? c.colorsList : [] };
  }

  updateRainLinesConfig(config: Partial<RainbowLinesConfig> = {}): void {
    const next = {
      open: !!config.open,
      colorsList: Array.isArray(config.colorsList) ? config.colorsList : [],
    };
    this.mindMap.opt.rainbowLinesConfig = next;
    const tree = this.mindMap.renderer.renderTree;
    if (next.open && tree) {
      // Own line colours would hide the branch colours: the palette decides every line.
      walk(
        tree,
        null,
        (record) => {
          delete record.data.lineColor;
        },
        null,
      );
      this.mindMap.command.addHistory();
    }
    this.mindMap.render();
  }

  getNodeColor(node: RainbowTarget): string | undefined {
    return rainbowColor(this.config, this.mindMap.renderer.renderTree, node);
  }

  beforePluginRemove(): void {
    this.mindMap.render();
  }
}
