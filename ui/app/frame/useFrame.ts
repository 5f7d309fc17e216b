// The frame's page-wide behaviour for the page's lifetime: browser keys guarded, dialogs movable,
// the window movable by its drag regions, the window material; and the window title.
import { useEffect } from "react";
import { blockBrowserKeys } from "./blockBrowserKeys";
import { enableDragRegions } from "./dragRegions";
import { enableModalDrag } from "./modalDrag";
import { applyMica, setWindowTitle, windowTitleFor } from "./windowShell";

export function useFrameBehaviour(): void {
  useEffect(() => {
    const removals = [blockBrowserKeys(), enableModalDrag(), enableDragRegions()];
    applyMica();
    return () => removals.forEach((remove) => remove());
  }, []);
}

/** Keeps the window title on "<map title> - 브렐로마시", or the program's name with no map open. */
export function useWindowTitle(mapTitle: string | null): void {
  useEffect(() => setWindowTitle(windowTitleFor(mapTitle)), [mapTitle]);
}
