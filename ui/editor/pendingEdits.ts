// Edits a surface holds before writing them into the open map (a properties-panel field being typed
// in). Before the document host switches, closes or leaves a map, it has them written into the map
// they were made on; a surface that cannot write its edit there drops it.
const holders = new Set<() => void>();

/** Registers the way to write a held edit now; answers the way to stop holding it. */
export function holdPendingEdit(write: () => void): () => void {
  holders.add(write);
  return () => holders.delete(write);
}

/** Writes every held edit into the map that is still open. */
export function flushPendingEdits(): void {
  for (const write of [...holders]) write();
}
