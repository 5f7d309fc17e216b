// The active node filter of the open map: applied with a message, applied again after every
// drawing (an edit redraws the faded nodes clear), and cleared when a map is opened or closed.
import { useSyncExternalStore } from "react";
import type { MindMap } from "../../editor/engine";
import { applyFilter, type NodeTest } from "../../editor/filter/nodeFilter";
import { showToast } from "../ui/toast";

export interface ActiveFilter {
  label: string;
  test: NodeTest;
}

let active: ActiveFilter | null = null;
let engineRef: MindMap | null = null;
const listeners = new Set<() => void>();

function set(next: ActiveFilter | null): void {
  active = next;
  for (const l of [...listeners]) l();
}

export function getNodeFilter(): ActiveFilter | null {
  return active;
}

export function useNodeFilter(): ActiveFilter | null {
  return useSyncExternalStore(
    (l) => {
      listeners.add(l);
      return () => listeners.delete(l);
    },
    () => active,
  );
}

/** Shown after a filter is applied. */
export function filterMessage(label: string, count: number): string {
  return count > 0 ? `필터 '${label}' · 주제 ${count}개` : `'${label}'에 맞는 주제가 없습니다`;
}

export function applyNodeFilter(label: string, test: NodeTest): void {
  set({ label, test });
  const count = engineRef ? applyFilter(engineRef, test) : 0;
  showToast(filterMessage(label, count));
}

export function clearNodeFilter(): void {
  set(null);
  if (engineRef) applyFilter(engineRef, null);
}

/**
 * Ties the filter to the engine and to the open map's id (read through `openMapId`); answers the
 * undoing of it.
 */
export function installNodeFilter(
  engine: MindMap,
  openMap: { id: () => string | null; subscribe: (l: () => void) => () => void },
): () => void {
  engineRef = engine;
  let mapId = openMap.id();
  const onDrawn = () => {
    if (active && engineRef === engine) applyFilter(engine, active.test);
  };
  engine.on("node_tree_render_end", onDrawn);
  const stop = openMap.subscribe(() => {
    const id = openMap.id();
    if (id === mapId) return;
    mapId = id;
    if (active) clearNodeFilter();
  });
  return () => {
    engine.off("node_tree_render_end", onDrawn);
    stop();
    if (engineRef === engine) engineRef = null;
    set(null);
  };
}
