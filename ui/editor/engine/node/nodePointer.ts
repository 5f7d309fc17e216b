// Pointer handling of nodes, delegated from the node layer: selecting by click and Control-click,
// opening the editor by double click, the node menu, and which presses reach the canvas.
import type { MindMap } from "../facade/MindMap";
import type { MindMapNode } from "./MindMapNode";

export function bindNodePointer(mm: MindMap): () => void {
  const layer = mm.nodeDraw.node;
  const r = mm.renderer;
  let ctrlPress = false;
  const hovered = new WeakSet<MindMapNode>();
  const nodeOf = (e: Event) => r.nodeFromEvent(e);
  const handlers: Record<string, (e: MouseEvent, node: MindMapNode) => void> = {
    click: (e, node) => {
      mm.emit("node_click", node, e);
      // A Control-click already toggled the selection on its press.
      if (ctrlPress) return;
      if (r.findActiveNodeIndex(node) === -1) r.selectOnly(node);
    },
    mousedown: (e, node) => {
      const opt = mm.opt;
      if (opt.mousedownEventPreventDefault) e.preventDefault();
      ctrlPress = false;
      if (!opt.readonly) {
        // Dragging the root, or any node with the middle button, pans the view.
        const pans = (node.isRoot && (e.button === 0 || e.button === 1)) || e.button === 1;
        if (!pans) e.stopPropagation();
        if ((e.ctrlKey || e.metaKey) && opt.enableCtrlKeyNodeSelection) {
          ctrlPress = true;
          if (r.findActiveNodeIndex(node) !== -1) r.removeNodeFromActiveList(node);
          else r.addNodeToActiveList(node);
          r.emitNodeActiveEvent(node);
        }
      }
      mm.emit("node_mousedown", node, e);
    },
    mouseup: (e, node) => {
      if (!mm.opt.readonly && !node.isRoot && e.button !== 1) {
        e.stopPropagation();
        // The window never sees this release, so the bridge's buttons are released here.
        mm.event.onMouseup(e);
      }
      mm.emit("node_mouseup", node, e);
    },
    dblclick: (e, node) => {
      if (mm.opt.readonly || e.ctrlKey || e.metaKey) return;
      e.stopPropagation();
      mm.emit("node_dblclick", node, e);
    },
    contextmenu: (e, node) => {
      if (mm.opt.readonly || e.ctrlKey) return;
      e.stopPropagation();
      e.preventDefault();
      if ((mm["select"] as { hasSelectRange?(): boolean } | undefined)?.hasSelectRange?.()) return;
      const only = r.activeNodeList.length === 1 && r.activeNodeList[0].uid === node.uid;
      if (!only) r.selectOnly(node);
      mm.emit("node_contextmenu", e, node);
    },
    mouseover: (e, node) => {
      if (node.isDrag || node.group?.node.contains(e.relatedTarget as Node | null)) return;
      hovered.add(node);
      mm.emit("node_mouseenter", node, e);
    },
    mouseout: (e, node) => {
      if (node.group?.node.contains(e.relatedTarget as Node | null)) return;
      // A leave counts only after an enter (an enter during a drag was ignored).
      if (!hovered.delete(node)) return;
      mm.emit("node_mouseleave", node, e);
    },
  };
  const bound = Object.entries(handlers).map(([type, fn]) => {
    const listener = (e: Event) => {
      const node = nodeOf(e);
      if (node) fn(e as MouseEvent, node);
    };
    layer.addEventListener(type, listener);
    return () => layer.removeEventListener(type, listener);
  });
  return () => bound.forEach((off) => off());
}
