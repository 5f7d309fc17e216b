// Where a note's hover box goes in the window, from measured sizes only (no drawing here). The box
// starts at its own place, its left edge at the note icon's and its top one icon height below the
// icon; where that place would take it out of the window, it moves left and up just enough to stay
// whole inside, never narrower than a readable width, and a note taller than the window scrolls.

/** The gap kept to the window's edge by a box that had to move. */
export const NOTE_BOX_EDGE = 8;
/** Narrower than this, a note reads a word or two a line. */
export const NOTE_BOX_MIN_WIDTH = 160;

/**
 * The box's left and width: `naturalWidth` is its width unwrapped; at its own place (`anchorX`) it
 * wraps to the room right of it while that room is readable, else it moves left.
 */
export function noteBoxColumn(
  anchorX: number,
  naturalWidth: number,
  viewWidth: number,
): { left: number; width: number } {
  const widest = Math.max(0, viewWidth - 2 * NOTE_BOX_EDGE);
  const room = viewWidth - NOTE_BOX_EDGE - anchorX;
  const width = Math.min(naturalWidth, widest, Math.max(room, NOTE_BOX_MIN_WIDTH));
  const left = Math.max(0, Math.min(anchorX, viewWidth - NOTE_BOX_EDGE - width));
  return { left, width };
}

/**
 * The box's top and the height it may take: `height` is its height at the width chosen; below its
 * own place (`anchorY`) while it fits, else moved up, and capped at the window's height.
 */
export function noteBoxRow(
  anchorY: number,
  height: number,
  viewHeight: number,
): { top: number; maxHeight: number } {
  const maxHeight = Math.max(0, viewHeight - 2 * NOTE_BOX_EDGE);
  const shown = Math.min(height, maxHeight);
  const top = Math.max(0, Math.min(anchorY, viewHeight - NOTE_BOX_EDGE - shown));
  return { top, maxHeight };
}
