// The one open context menu, and how the map canvas opens one: a right click on a node reaches the
// engine twice (the node's menu, then the map's), so the map's menu waits a moment and gives way
// to a node menu that was just opened.
import { useSyncExternalStore } from "react";
import type { MapSummary } from "../../bridge";
import type { MindMap } from "../../editor/engine";

export type ContextMenuKind = "node" | "canvas" | "map" | "folder" | "nav" | "ribbon" | "status";

export interface ContextMenuRecord {
  kind: ContextMenuKind;
  x: number;
  y: number;
  /** The row's map, for "map". */
  map?: MapSummary;
  /** The section of the row, for "map": the same map can be listed in two sections. */
  section?: string;
  /** The folder heading's record, for "folder". */
  folder?: unknown;
}

/** How long the map's menu waits, and how recent a node menu makes it give way. */
export const CANVAS_MENU_DELAY_MS = 10;
export const NODE_MENU_PRECEDENCE_MS = 80;

let current: ContextMenuRecord | null = null;
const listeners = new Set<() => void>();

function set(next: ContextMenuRecord | null): void {
  current = next;
  for (const l of [...listeners]) l();
}

export const contextMenu = {
  get snapshot(): ContextMenuRecord | null {
    return current;
  },
  subscribe(listener: () => void): () => void {
    listeners.add(listener);
    return () => listeners.delete(listener);
  },
  open(record: ContextMenuRecord): void {
    set(record);
  },
  close(): void {
    if (current) set(null);
  },
};

export function useContextMenu(): ContextMenuRecord | null {
  return useSyncExternalStore(contextMenu.subscribe, () => current);
}

/** Whether the map's menu may open now, given when the last node menu opened. */
export function canvasMenuMayOpen(now: number, lastNodeMenuAt: number | null): boolean {
  return lastNodeMenuAt === null || now - lastNodeMenuAt >= NODE_MENU_PRECEDENCE_MS;
}

/**
 * Opens the node and canvas menus from the engine's events and gives the canvas its pointer
 * classes; `onMenu` runs when either menu opens (it closes the ribbon's menu). Answers the undoing.
 */
export function installCanvasMenus(
  engine: MindMap,
  onMenu: () => void,
  clock: () => number = () => performance.now(),
): () => void {
  let lastNodeMenuAt: number | null = null;
  const timers = new Set<ReturnType<typeof setTimeout>>();
  const onNodeMenu = (e: MouseEvent) => {
    lastNodeMenuAt = clock();
    onMenu();
    contextMenu.open({ kind: "node", x: e.clientX, y: e.clientY });
  };
  const onCanvasMenu = (e: MouseEvent) => {
    const { clientX: x, clientY: y } = e;
    const timer = setTimeout(() => {
      timers.delete(timer);
      if (!canvasMenuMayOpen(clock(), lastNodeMenuAt)) return;
      onMenu();
      contextMenu.open({ kind: "canvas", x, y });
    }, CANVAS_MENU_DELAY_MS);
    timers.add(timer);
  };
  const onDrawClick = () => contextMenu.close();

  // Pointer feedback: pressing a node, panning the map, dragging a node.
  const el = engine.el;
  const classes = ["press-node", "panning", "dragging-node"];
  const onDown = (e: MouseEvent) => {
    if (e.button !== 0) return;
    const onNode = (e.target as Element | null)?.closest?.(".mm-node") != null;
    el.classList.add(onNode ? "press-node" : "panning");
  };
  const onDragging = () => el.classList.add("dragging-node");
  const onUp = () => el.classList.remove(...classes);

  engine.on("node_contextmenu", onNodeMenu);
  engine.on("contextmenu", onCanvasMenu);
  engine.on("draw_click", onDrawClick);
  engine.on("mousedown", onDown);
  engine.on("node_dragging", onDragging);
  engine.on("mouseup", onUp);
  engine.on("node_dragend", onUp);
  window.addEventListener("mouseup", onUp);
  return () => {
    engine.off("node_contextmenu", onNodeMenu);
    engine.off("contextmenu", onCanvasMenu);
    engine.off("draw_click", onDrawClick);
    engine.off("mousedown", onDown);
    engine.off("node_dragging", onDragging);
    engine.off("mouseup", onUp);
    engine.off("node_dragend", onUp);
    window.removeEventListener("mouseup", onUp);
    for (const t of timers) clearTimeout(t);
    el.classList.remove(...classes);
  };
}
