// Commands that change the tree's shape: inserting, removing and moving nodes, selecting all,
// cutting and pasting. Each edits the render tree's records in place and asks for one render.
import type { MindMapNode } from "../node/MindMapNode";
import type { Renderer } from "../render/Renderer";
import type { NodeData, NodeRecord } from "../utils/types";
import { copyNodeTree, generalizationList, getTopAncestorsFomNodeList, walk } from "../utils/tree";
import { newNodeBehavior, newNodeRecord, copyChildRecords } from "./newNode";

type Nodes = MindMapNode | MindMapNode[] | null | undefined;

export function toList(nodes: Nodes): MindMapNode[] {
  if (!nodes) return [];
  return Array.isArray(nodes) ? nodes : [nodes];
}

/** Position of a node's record among its parent's records (by identity, then by uid). */
export function recordIndex(parent: NodeRecord, node: MindMapNode): number {
  const list = parent.children ?? [];
  const i = list.indexOf(node.nodeData);
  return i !== -1 ? i : list.findIndex((r) => r.data.uid === node.uid);
}

/** Takes a node out of its parent's records and live children; false when it was not there. */
function detach(node: MindMapNode): boolean {
  const parent = node.parent;
  if (!parent) return false;
  const i = recordIndex(parent.nodeData, node);
  if (i === -1) return false;
  parent.nodeData.children!.splice(i, 1);
  const li = parent.children.indexOf(node);
  if (li !== -1) parent.children.splice(li, 1);
  return true;
}

export function registerNodeCommands(r: Renderer): void {
  const mm = r.mindMap;
  const cmd = mm.command;
  const opt = () => mm.opt;
  const targetsOf = (nodes: Nodes) => {
    const list = toList(nodes);
    return list.length ? list : [...r.activeNodeList];
  };
  const closeEditor = () => r.textEdit?.hideEditTextBox?.();
  const levelText = (level: number) =>
    level === 1 ? opt().defaultInsertSecondLevelNodeText : opt().defaultInsertBelowSecondLevelNodeText;

  cmd.add("SELECT_ALL", () => {
    if (opt().readonly || !r.root) return;
    const visit = (n: MindMapNode) => {
      if (!n.nodeData.data.isActive) r.addNodeToActiveList(n);
      for (const g of n.generalizationList) {
        const s = g.generalizationNode;
        if (!s.nodeData.data.isActive) r.addNodeToActiveList(s);
      }
      n.children.forEach(visit);
    };
    visit(r.root);
    r.emitNodeActiveEvent();
  });

  // Inserting -------------------------------------------------------------------------------------

  /** Common start of the insert commands: the targets, or nothing to do. */
  const insertTargets = (nodes: Nodes, skipRoot: boolean): MindMapNode[] => {
    const list = targetsOf(nodes).filter((n) => !n.isGeneralization && !(skipRoot && n.isRoot));
    if (list.length) closeEditor();
    return list;
  };

  const insert = (
    kind: "sibling" | "child",
    openEdit: boolean,
    nodes: Nodes,
    data: NodeData | null | undefined,
    children: NodeRecord[] = [],
  ) => {
    const list = insertTargets(nodes, kind === "sibling");
    if (!list.length) return;
    const behavior = newNodeBehavior(opt().createNewNodeBehavior, list.length > 1, openEdit);
    if (behavior.focusNewNode) r.clearActiveNodeList();
    if (behavior.inserting) r.awaitEditor();
    list.forEach((node, i) => {
      if (kind === "sibling") {
        const parent = node.parent!.nodeData;
        const at = recordIndex(parent, node);
        if (at === -1) return;
        const rec = newNodeRecord(levelText(node.layerIndex), behavior, data, children, i === 0);
        parent.children!.splice(at + 1, 0, rec);
      } else {
        const rec = newNodeRecord(levelText(node.isRoot ? 1 : 2), behavior, data, children, i === 0);
        (node.nodeData.children ??= []).push(rec);
        node.nodeData.data.expand = true;
      }
    });
    mm.render();
  };

  const insertMulti = (kind: "sibling" | "child", nodes: Nodes, records: NodeRecord[] | null | undefined) => {
    if (!records || !records.length) return;
    const list = insertTargets(nodes, kind === "sibling");
    if (!list.length) return;
    const behavior = newNodeBehavior(opt().createNewNodeBehavior, true, false);
    if (behavior.focusNewNode) r.clearActiveNodeList();
    list.forEach((node, i) => {
      const copies = copyChildRecords(records, behavior.focusNewNode, i === 0);
      if (kind === "sibling") {
        const parent = node.parent!.nodeData;
        const at = recordIndex(parent, node);
        if (at === -1) return;
        parent.children!.splice(at + 1, 0, ...copies);
      } else {
        (node.nodeData.children ??= []).push(...copies);
        node.nodeData.data.expand = true;
      }
    });
    mm.render();
  };

  cmd.add("INSERT_NODE", (openEdit = true, nodes?: Nodes, data?: NodeData, children?: NodeRecord[]) =>
    insert("sibling", openEdit, nodes, data, children),
  );
  cmd.add("INSERT_CHILD_NODE", (openEdit = true, nodes?: Nodes, data?: NodeData, children?: NodeRecord[]) =>
    insert("child", openEdit, nodes, data, children),
  );
  cmd.add("INSERT_MULTI_NODE", (nodes: Nodes, records: NodeRecord[]) =>
    insertMulti("sibling", nodes, records),
  );
  cmd.add("INSERT_MULTI_CHILD_NODE", (nodes: Nodes, records: NodeRecord[]) =>
    insertMulti("child", nodes, records),
  );
  cmd.add("INSERT_PARENT_NODE", (openEdit = true, nodes?: Nodes, data?: NodeData) => {
    const list = insertTargets(nodes, true);
    if (!list.length) return;
    const behavior = newNodeBehavior(opt().createNewNodeBehavior, list.length > 1, openEdit);
    if (behavior.focusNewNode) r.clearActiveNodeList();
    if (behavior.inserting) r.awaitEditor();
    list.forEach((node, i) => {
      const parent = node.parent!.nodeData;
      const at = recordIndex(parent, node);
      if (at === -1) return;
      const rec = newNodeRecord(levelText(node.layerIndex), behavior, data, [], i === 0);
      rec.children = [node.nodeData];
      parent.children!.splice(at, 1, rec);
    });
    mm.render();
  });

  // Removing --------------------------------------------------------------------------------------

  /** The node to select after removing the given ones (see the deletion rule). */
  const nextAfterRemove = (list: MindMapNode[]): MindMapNode | null => {
    if (list.length !== 1 || !opt().deleteNodeActive) return null;
    const node = list[0];
    if (node.isGeneralization || !node.parent) return null;
    if (r.activeNodeList.length !== 1 || r.activeNodeList[0].uid !== node.uid) return null;
    const sibs = node.parent.children;
    const i = sibs.indexOf(node);
    return sibs[i + 1] ?? sibs[i - 1] ?? node.parent;
  };

  /** Removes a summary node's entry from its owner's list. */
  const removeSummary = (node: MindMapNode) => {
    const owner = node.generalizationBelongNode;
    if (!owner) return;
    const data = owner.nodeData.data;
    const list = generalizationList(data);
    const i = list.findIndex((g) => g.uid === node.uid || g === node.nodeData.data);
    if (i === -1) return;
    const next = Array.isArray(data.generalization) ? list.filter((_, k) => k !== i) : null;
    mm.execCommand("SET_NODE_DATA", owner, { generalization: next });
    r.closeHighlightNode();
  };

  const finishRemove = (next: MindMapNode | null) => {
    r.clearActiveNodeList();
    if (next) r.addNodeToActiveList(next);
    r.emitNodeActiveEvent(next);
    mm.render();
  };

  const editingNode = () =>
    (r.textEdit as { getCurrentEditNode?(): MindMapNode | null } | null)?.getCurrentEditNode?.();

  cmd.add("REMOVE_NODE", (nodes?: Nodes) => {
    const list = targetsOf(nodes);
    if (!list.length) return;
    const root = list.find((n) => n.isRoot);
    if (root) {
      closeEditor();
      r.clearActiveNodeList();
      root.nodeData.children = [];
      root.children = [];
      r.emitNodeActiveEvent(null, []);
      mm.render();
      return;
    }
    const next = nextAfterRemove(list);
    for (const node of list) {
      if (editingNode()?.uid === node.uid) closeEditor();
      if (node.isGeneralization) removeSummary(node);
      else detach(node);
      r.removeNodeFromActiveList(node);
    }
    finishRemove(next);
  });

  cmd.add("REMOVE_CURRENT_NODE", (nodes?: Nodes) => {
    const list = targetsOf(nodes).filter((n) => !n.isRoot);
    if (!list.length) return;
    const next = nextAfterRemove(list);
    for (const node of list) {
      if (editingNode()?.uid === node.uid) closeEditor();
      if (node.isGeneralization) removeSummary(node);
      else if (node.parent) {
        const parent = node.parent.nodeData;
        const at = recordIndex(parent, node);
        if (at !== -1) parent.children!.splice(at, 1, ...(node.nodeData.children ?? []));
        const li = node.parent.children.indexOf(node);
        if (li !== -1) node.parent.children.splice(li, 1, ...node.children);
      }
      r.removeNodeFromActiveList(node);
    }
    finishRemove(next);
  });

  // Moving ----------------------------------------------------------------------------------------

  const swap = (node: MindMapNode | undefined, dir: -1 | 1) => {
    if (!node || node.isRoot || !node.parent) return;
    const parent = node.parent;
    const recs = parent.nodeData.children ?? [];
    const i = recordIndex(parent.nodeData, node);
    const j = i + dir;
    if (i === -1 || j < 0 || j >= recs.length) return;
    [recs[i], recs[j]] = [recs[j], recs[i]];
    const li = parent.children.indexOf(node);
    const lj = li + dir;
    if (li !== -1 && lj >= 0 && lj < parent.children.length)
      [parent.children[li], parent.children[lj]] = [parent.children[lj], parent.children[li]];
    mm.render();
  };
  cmd.add("UP_NODE", (node?: MindMapNode) => swap(node ?? r.activeNodeList[0], -1));
  cmd.add("DOWN_NODE", (node?: MindMapNode) => swap(node ?? r.activeNodeList[0], 1));

  cmd.add("MOVE_UP_ONE_LEVEL", (node?: MindMapNode) => {
    node ??= r.activeNodeList[0];
    if (!node || node.isRoot || node.layerIndex <= 1 || !node.parent?.parent) return;
    const parent = node.parent;
    const grand = parent.parent!;
    const at = recordIndex(grand.nodeData, parent);
    if (at === -1 || !detach(node)) return;
    grand.nodeData.children!.splice(at + 1, 0, node.nodeData);
    mm.render();
  });

  const moveBeside = (nodes: Nodes, target: MindMapNode, after: boolean) => {
    if (!target || target.isRoot || !target.parent) return;
    let list = toList(nodes).filter((n) => !n.isRoot && n.uid !== target.uid);
    if (after) list = [...list].reverse();
    const tParent = target.parent;
    for (const node of list) {
      if (!detach(node)) continue;
      const at = recordIndex(tParent.nodeData, target);
      if (at === -1) continue;
      tParent.nodeData.children!.splice(after ? at + 1 : at, 0, node.nodeData);
      const li = tParent.children.indexOf(target);
      if (li !== -1) tParent.children.splice(after ? li + 1 : li, 0, node);
    }
    mm.render();
  };
  cmd.add("INSERT_BEFORE", (nodes: Nodes, target: MindMapNode) => moveBeside(nodes, target, false));
  cmd.add("INSERT_AFTER", (nodes: Nodes, target: MindMapNode) => moveBeside(nodes, target, true));

  cmd.add("MOVE_NODE_TO", (nodes: Nodes, target: MindMapNode) => {
    if (!target) return;
    const list = toList(nodes).filter((n) => !n.isRoot && n.uid !== target.uid);
    for (const node of list) {
      r.removeNodeFromActiveList(node);
      if (!detach(node)) continue;
      target.nodeData.data.expand = true;
      (target.nodeData.children ??= []).push(node.nodeData);
    }
    r.emitNodeActiveEvent();
    mm.render();
  });

  // Cut and paste ----------------------------------------------------------------------------------

  cmd.add("PASTE_NODE", (records: NodeRecord[]) => {
    mm.execCommand("INSERT_MULTI_CHILD_NODE", [...r.activeNodeList], records);
  });

  cmd.add("CUT_NODE", (callback?: (copies: NodeRecord[]) => void) => {
    if (!r.activeNodeList.length) return;
    const order = new Map<string, number>();
    if (r.renderTree) {
      let k = 0;
      walk(r.renderTree, null, (rec) => void order.set(rec.data.uid as string, k++), null);
    }
    const list = getTopAncestorsFomNodeList(
      r.activeNodeList.filter((n) => !n.isRoot && !n.isGeneralization),
    ).sort((a, b) => (order.get(a.uid) ?? 0) - (order.get(b.uid) ?? 0));
    const copies = list.map((n) => copyNodeTree(n.nodeData, { removeActive: true }));
    for (const node of list) detach(node);
    r.clearActiveNodeList();
    mm.render();
    callback?.(copies);
  });
}
