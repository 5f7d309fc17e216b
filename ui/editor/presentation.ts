// Starting and ending a presentation of the open map, for the application's keys and menus.
import type { Demonstrate, MindMap } from "./engine";

const plugin = (engine: MindMap | null) => engine?.["demonstrate"] as Demonstrate | undefined;

export function startPresentation(engine: MindMap | null): void {
  plugin(engine)?.enter();
}

/** Ends a running presentation; the document host calls it before it switches or reloads a map. */
export function endPresentation(engine: MindMap | null): void {
  plugin(engine)?.exit();
}

/** While presenting, the application's own shortcuts stay off: only the presentation's keys act. */
export function isPresenting(engine: MindMap | null): boolean {
  return !!engine?.demonstrating;
}
