// The reuse rule's comparison: a node is measured again only when its data differs from what it
// was measured with, apart from the selection and expansion flags.
import type { NodeData } from "../utils/types";

/** Data as last measured: plain values as they are, objects and arrays as their JSON text. */
export type DataShadow = Map<string, unknown>;

const FLAGS = new Set(["isActive", "expand"]);

export function shadowOf(data: NodeData): DataShadow {
  const m: DataShadow = new Map();
  for (const k in data) {
    const v = data[k];
    if (FLAGS.has(k) || v === undefined) continue;
    m.set(k, v !== null && typeof v === "object" ? JSON.stringify(v) : v);
  }
  return m;
}

/**
 * Whether the data differs from what was measured. The same answer as comparing the JSON texts
 * (where keys holding nothing are absent), without writing every node of a large map as text.
 */
export function dataChanged(shadow: DataShadow | null, data: NodeData): boolean {
  if (!shadow) return true;
  let count = 0;
  for (const k in data) {
    const v = data[k];
    if (FLAGS.has(k) || v === undefined) continue;
    if (!shadow.has(k)) return true;
    const old = shadow.get(k);
    if (v !== null && typeof v === "object") {
      if (JSON.stringify(v) !== old) return true;
    } else if (v !== old) return true;
    count++;
  }
  return count !== shadow.size;
}
