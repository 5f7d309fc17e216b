// Edits a surface holds before writing them into the open map: text being typed in a topic's text
// box, in the outline's row or in a properties-panel field. Before the document host switches,
// closes or leaves a map, it has them written into the map they were made on; a surface that cannot
// write its edit there drops it.
//
// When a change from elsewhere is taken in meanwhile, one rule serves every such place: the field
// being typed in keeps the user's text, which wins once written (the merge keeps its topic, and
// counts the other side's differing value there, so that value is kept in a version); the rest of
// the surface shows what was taken in.
import type { AssociativeLine, MindMap } from "./engine";

/** A field of a topic that the user is typing in: `field` is the key of the topic's data. */
export interface TypedField {
  uid: string;
  field: string;
}

export interface PendingEdit {
  /** Writes the held edit into the open map now, leaving the surface (the map is about to go). */
  write?(): void;
  /** Writes the held edit into the open map now, the surface staying as it is for more typing. */
  take?(): void;
  /** The field being typed in, whose typed text is to become the topic's value; null for none. */
  typing?(): TypedField | null;
  /** Typed text the map shows is taken out of it, before the map is read for a merge. */
  setAside?(): void;
  /** The map was put back merged with a change from elsewhere. */
  tookIn?(): void;
  /** The surface holds text typed that the map does not hold yet. */
  holdsTyped?(): boolean;
}

const holders = new Set<PendingEdit>();
const typingListeners = new Set<() => void>();

/**
 * Listens for a held edit's text changing or its field being left, so that nothing claims the map
 * saved while a field holds text the map does not; answers the way to stop listening.
 */
export function onHeldTyping(listener: () => void): () => void {
  typingListeners.add(listener);
  return () => typingListeners.delete(listener);
}

/** A held edit's text changed, or its field was left (its text written into the map first). */
export function tellHeldTyping(): void {
  for (const listener of [...typingListeners]) listener();
}

/** Whether a held edit has text typed that the map does not hold yet. */
export function holdsTypedText(): boolean {
  return [...holders].some((held) => held.holdsTyped?.() ?? false);
}

/** Registers an edit held; answers the way to stop holding it. */
export function holdPendingEdit(held: PendingEdit): () => void {
  holders.add(held);
  return () => holders.delete(held);
}

/** Writes every held edit into the map that is still open. */
export function flushPendingEdits(): void {
  for (const held of [...holders]) held.write?.();
}

/**
 * Puts everything being typed into the open map, as the window shows it: the text in a topic's or a
 * summary's box, in a relation line's box, and every held edit (a panel field). The outline writes
 * its rows through its own session (`flushOpenOutline`), which the document host flushes first.
 * `leaving`: the map is about to be switched, closed or left, or the window to close; the boxes close
 * and the fields are left. Otherwise (a save or a version the user asked for) each stays open for
 * more typing, its text taken as it is.
 */
export function takeTypedText(engine: MindMap, leaving: boolean): void {
  const line = engine.associativeLine as AssociativeLine | undefined;
  if (leaving) {
    if (engine.textEdit.isShowTextEdit()) engine.textEdit.hideEditTextBox();
    line?.hideEditTextBox();
    flushPendingEdits();
    return;
  }
  engine.textEdit.takeTypedText();
  line?.takeEditText();
  for (const held of [...holders]) held.take?.();
}

/** The engine's own text box, as a place where text is typed. */
const textBox = (engine: MindMap): PendingEdit => ({
  typing: () => {
    const text = engine.textEdit;
    const uid = text.isShowTextEdit() ? text.getCurrentEditNode()?.uid : undefined;
    return uid === undefined ? null : { uid, field: "text" };
  },
  setAside: () => engine.textEdit.setTypedTextAside(),
});

/**
 * Before the map is read for a merge with a change from elsewhere: the fields being typed in, their
 * typed text set aside from the map.
 */
export function typedFieldsAside(engine: MindMap): TypedField[] {
  const out: TypedField[] = [];
  for (const held of [textBox(engine), ...holders]) {
    const typed = held.typing?.();
    if (!typed) continue;
    held.setAside?.();
    out.push(typed);
  }
  return out;
}

/** After the merged map was put back: every surface shows it, keeping the text being typed. */
export function tellTookIn(): void {
  for (const held of [...holders]) held.tookIn?.();
}
