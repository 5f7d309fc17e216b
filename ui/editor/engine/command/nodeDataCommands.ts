// Commands that change node data: styles and content setters, expanding and collapsing, summaries,
// custom positions and removing custom styles.
import type { MindMapNode } from "../node/MindMapNode";
import type { Renderer } from "../render/Renderer";
import { lineStyleProps, nodeDataNoStylePropList, shapeList } from "../utils/constants";
import type { GeneralizationData, NodeData, NodeRecord } from "../utils/types";
import { createUid, generalizationList, parseAddGeneralizationNodeList, walk } from "../utils/tree";
import { newNodeBehavior } from "./newNode";
import { toList } from "./nodeCommands";

type Nodes = MindMapNode | MindMapNode[] | null | undefined;

/** Keys of a node's data that are custom styles: not run-time ("_") keys, not content or state. */
export function customStyleKeys(data: NodeData): string[] {
  return Object.keys(data).filter((k) => !k.startsWith("_") && !nodeDataNoStylePropList.includes(k));
}

/** Deletes the custom style keys of one data object; answers whether any was deleted. */
export function deleteCustomStyles(data: NodeData): boolean {
  const keys = customStyleKeys(data);
  for (const k of keys) delete data[k];
  return keys.length > 0;
}

/** The "/" shortcut: every selected node with children, other than the root, flips its expansion. */
export function toggleSelectedExpand(r: Renderer): void {
  for (const node of [...r.activeNodeList]) {
    if (node.isRoot || !(node.nodeData.children?.length ?? 0)) continue;
    r.mindMap.execCommand("SET_NODE_EXPAND", node, node.nodeData.data.expand === false);
  }
}

export function registerNodeDataCommands(r: Renderer): void {
  const mm = r.mindMap;
  const cmd = mm.command;

  const redrawLinesBelow = (node: MindMapNode, keys: string[]) => {
    if (!keys.some((k) => lineStyleProps.includes(k))) return;
    (node.isRoot ? node : (node.parent ?? node)).renderLine(true);
  };
  cmd.add("SET_NODE_STYLE", (node: MindMapNode, key: string, value: unknown) => {
    if (!node) return;
    r.setNodeDataRender(node, { [key]: value });
    redrawLinesBelow(node, [key]);
  });
  cmd.add("SET_NODE_STYLES", (node: MindMapNode, style: Record<string, unknown>) => {
    if (!node || !style) return;
    r.setNodeDataRender(node, { ...style });
    redrawLinesBelow(node, Object.keys(style));
  });

  const setter =
    <A extends unknown[]>(build: (...args: A) => NodeData) =>
    (node: MindMapNode, ...args: A) => {
      if (node) r.setNodeDataRender(node, build(...args));
    };
  cmd.add(
    "SET_NODE_IMAGE",
    setter(
      (img?: { url?: string; title?: string; width?: number; height?: number; custom?: boolean } | null) => ({
        image: img?.url ?? "",
        imageTitle: img?.title ?? "",
        imageSize: { width: img?.width ?? 0, height: img?.height ?? 0, custom: img?.custom ?? false },
      }),
    ),
  );
  cmd.add(
    "SET_NODE_ICON",
    setter((icon: string[]) => ({ icon })),
  );
  cmd.add(
    "SET_NODE_HYPERLINK",
    setter((hyperlink: string, hyperlinkTitle = "") => ({ hyperlink, hyperlinkTitle })),
  );
  cmd.add(
    "SET_NODE_NOTE",
    setter((note: string) => ({ note })),
  );
  cmd.add(
    "SET_NODE_ATTACHMENT",
    setter((attachmentUrl: string, attachmentName = "") => ({ attachmentUrl, attachmentName })),
  );
  cmd.add(
    "SET_NODE_TAG",
    setter((tag: unknown[]) => ({ tag })),
  );
  // Formulas need rich text, which this system does not have.
  cmd.add("INSERT_FORMULA", () => {});
  cmd.add("SET_NODE_SHAPE", (node: MindMapNode, shape: string) => {
    if (node && (shapeList as readonly string[]).includes(shape))
      mm.execCommand("SET_NODE_STYLE", node, "shape", shape);
  });

  // Expand and collapse ---------------------------------------------------------------------------

  /** The record with the uid, or the root when the uid is empty. */
  const startRecord = (uid: string): NodeRecord | null => {
    const tree = r.renderTree;
    if (!tree || !uid) return tree;
    let found: NodeRecord | null = null;
    walk(tree, null, (rec) => (found ? true : rec.data.uid === uid ? !!(found = rec) : false), null);
    return found;
  };
  cmd.add("EXPAND_ALL", (uid = "") => {
    const start = startRecord(uid);
    if (!start) return;
    walk(start, null, (rec) => void (rec.data.expand === false && (rec.data.expand = true)), null);
    mm.render();
  });
  cmd.add("UNEXPAND_ALL", (centreRoot = true, uid = "") => {
    const start = startRecord(uid);
    if (!start) return;
    const root = r.renderTree;
    walk(
      start,
      null,
      (rec) => {
        if (rec !== root && (rec.children?.length ?? 0) > 0) rec.data.expand = false;
      },
      null,
    );
    mm.render(centreRoot ? () => r.setRootNodeCenter() : undefined);
  });
  cmd.add("UNEXPAND_TO_LEVEL", (level: number) => {
    const root = r.renderTree;
    if (!root) return;
    walk(
      root,
      null,
      (rec, _p, isRoot, depth) => {
        if (depth < level) rec.data.expand = true;
        else if (!isRoot && (rec.children?.length ?? 0) > 0) rec.data.expand = false;
      },
      null,
    );
    mm.render();
  });

  // Summaries -------------------------------------------------------------------------------------

  cmd.add("ADD_GENERALIZATION", (data?: NodeData | null, openEdit = true) => {
    const hasOwnSummary = (n: MindMapNode) => generalizationList(n.nodeData.data).some((g) => !g.range);
    const list = r.activeNodeList.filter((n) => !n.isRoot && !n.isGeneralization && !hasOwnSummary(n));
    if (!list.length) return;
    const groups = parseAddGeneralizationNodeList(list);
    if (!groups.length) return;
    const behavior = newNodeBehavior(mm.opt.createNewNodeBehavior, groups.length > 1, openEdit);
    const opened: string[] = [];
    let added = false;
    for (const { node, range } of groups) {
      const entry: GeneralizationData = {
        ...(data ?? { text: mm.opt.defaultGeneralizationText }),
        range,
        uid: createUid(),
        richText: false,
        isActive: behavior.focusNewNode,
      };
      const existing = generalizationList(node.nodeData.data);
      if (range && existing.some((g) => g.range && g.range[0] === range[0] && g.range[1] === range[1]))
        continue;
      mm.execCommand("SET_NODE_DATA", node, { generalization: [...existing, entry] });
      node.nodeData.data.expand = true;
      if (behavior.inserting) opened.push(entry.uid as string);
      added = true;
    }
    if (!added) return;
    if (behavior.focusNewNode) r.clearActiveNodeList();
    // Summary nodes are drawn by their owners, so the editor of a new one is opened here.
    const openEditors = () => {
      for (const uid of opened) {
        const node = r.findNodeByUid(uid);
        if (!node) continue;
        r.selectOnly(node);
        mm.emit("node_dblclick", node, null, true);
      }
    };
    if (opened.length) r.awaitEditor();
    mm.render(() => {
      // The editors open only with the second drawing: that is the one awaited now.
      if (opened.length) r.awaitEditor();
      mm.render(openEditors);
    });
  });

  cmd.add("REMOVE_GENERALIZATION", () => {
    let changed = false;
    for (const node of r.activeNodeList) {
      if (!node.nodeData.data.generalization) continue;
      mm.execCommand("SET_NODE_DATA", node, { generalization: null });
      changed = true;
    }
    if (!changed) return;
    mm.render();
    r.closeHighlightNode();
  });

  // Custom positions ------------------------------------------------------------------------------

  cmd.add("SET_NODE_CUSTOM_POSITION", (node: MindMapNode, left?: number, top?: number) => {
    if (!node) return;
    mm.execCommand("SET_NODE_DATA", node, { customLeft: left, customTop: top });
    node.customLeft = left;
    node.customTop = top;
  });
  cmd.add("RESET_LAYOUT", () => {
    if (!r.root) return;
    const visit = (n: MindMapNode) => {
      n.customLeft = undefined;
      n.customTop = undefined;
      delete n.nodeData.data.customLeft;
      delete n.nodeData.data.customTop;
      n.children.forEach(visit);
    };
    visit(r.root);
    mm.render();
  });

  // Custom styles ---------------------------------------------------------------------------------

  const rerenderNode = (node: MindMapNode) => {
    if (node.reRender()) mm.render();
    else mm.emit("node_tree_render_end");
  };
  cmd.add("REMOVE_CUSTOM_STYLES", (node?: MindMapNode) => {
    node ??= r.activeNodeList[0];
    if (!node) return;
    const keys = customStyleKeys(node.nodeData.data);
    if (!deleteCustomStyles(node.nodeData.data)) return;
    rerenderNode(node);
    // A removed line colour or width would otherwise stay drawn until the next full render.
    redrawLinesBelow(node, keys);
  });
  cmd.add("REMOVE_ALL_NODE_CUSTOM_STYLES", (nodes?: Nodes) => {
    const list = toList(nodes);
    let changed = false;
    if (list.length) {
      for (const n of list) changed = deleteCustomStyles(n.nodeData.data) || changed;
    } else if (r.renderTree) {
      walk(
        r.renderTree,
        null,
        (rec) => {
          changed = deleteCustomStyles(rec.data) || changed;
          for (const g of generalizationList(rec.data)) changed = deleteCustomStyles(g) || changed;
        },
        null,
      );
    }
    if (changed) mm.reRender();
  });
}
