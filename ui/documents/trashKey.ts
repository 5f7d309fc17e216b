// Which entry of the trash holds a given deletion: its key is the map's id, "-", and the time of the
// deletion.

export interface TrashEntry {
  key: string;
  title: string;
  deletedAt: number;
  nodeCount: number;
}

function escapeRegExp(s: string): string {
  return s.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}

/**
 * The trash key of the newest deletion of map `id`. Only the exact form id, "-", digits counts: a
 * prefix test would take "회의-2-…" (a deletion of the map "회의-2") for a deletion of "회의".
 */
export function trashKeyOf(entries: unknown[], id: string): string | null {
  const form = new RegExp("^" + escapeRegExp(id) + "-\\d+$");
  let best: TrashEntry | null = null;
  for (const e of entries as TrashEntry[]) {
    if (!e || typeof e.key !== "string" || !form.test(e.key)) continue;
    if (!best || (e.deletedAt ?? 0) > (best.deletedAt ?? 0)) best = e;
  }
  return best?.key ?? null;
}
