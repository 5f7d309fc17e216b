// The open document's state as one surface shows it. Every change of the map (an edit, an undo, a
// new selection) is told to every listener; a surface that reads only the fields it shows renders
// again only when one of them changed, instead of the whole page rendering on each change.
import { useSyncExternalStore } from "react";
import type { HostState } from "../documents/DocumentHost";
import { host } from "./startup";

/**
 * A field of the host's state, or a value made from it. The value is compared with `Object.is`, so
 * a selector answers a primitive or an object the state already holds, never a new one.
 */
export function useHostState<T>(select: (s: HostState) => T): T {
  return useSyncExternalStore(host.subscribe, () => select(host.snapshot));
}
