// The window's close: the saves under way get a bounded wait, and what they did not write is kept
// as a version before the window goes, however long that takes.
import {
  HELD_AT_CLOSE_TEXT,
  KEPT_AT_CLOSE_TEXT,
  namedAtCloseText,
  trashedAtCloseText,
} from "../documents/saveSchedule";

/** The longest a close waits for the saves under way (the keeping of what they missed is not bounded). */
export const CLOSE_WAIT_MS = 3000;

/** What the close needs of the document host. */
export interface ClosingHost {
  flush(): Promise<void>;
  readonly editsHeldInVersion: boolean;
  readonly leftHeldInVersion: string[];
  readonly snapshot: { openMap: { title: string } | null };
  keepEditsAtClose(): Promise<"saved" | "kept" | "lost">;
  /** The maps whose files the last `keepEditsAtClose` found unwritable, their edits in a version only. */
  readonly inVersionAtClose: { open: boolean; left: string[] };
  /** The maps in the trash whose edits are in a version only, as the last `keepEditsAtClose` found them. */
  readonly inTrashAtClose: string[];
}

/** What the close shows and asks of the user. */
export interface ClosingUi {
  /**
   * On: the window shows it is closing and takes no further edit, so that what the close keeps and
   * says it kept is all the user sees; off: the window stays, and editing comes back.
   */
  closing(on: boolean): void;
  tell(text: string): Promise<void>;
  ask(): void;
}

/**
 * Waits for any waiting or running save, for `saveWaitMs` at most; then keeps as versions the edits
 * that no save got into a file (of the open map and of maps left earlier), however long that takes:
 * the limit bounds the wait for saves only, never the keeping. True when the window may go, once
 * it has said where the edits are; where no version could be written either, the user is asked
 * (`mayAsk`, false for a close nobody waits at, as a logout's) and the window stays: false. From
 * the start the window takes no edit: one made while the close keeps the edits would show, then be
 * lost with the window.
 */
export async function closeKeepingEdits(
  host: ClosingHost,
  ui: ClosingUi,
  saveWaitMs = CLOSE_WAIT_MS,
  mayAsk = true,
): Promise<boolean> {
  ui.closing(true);
  let goes = false;
  try {
    goes = await keepAndTell(host, ui, saveWaitMs, mayAsk);
  } finally {
    if (!goes) ui.closing(false);
  }
  return goes;
}

async function keepAndTell(
  host: ClosingHost,
  ui: ClosingUi,
  saveWaitMs: number,
  mayAsk: boolean,
): Promise<boolean> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const limit = new Promise<void>((r) => (timer = setTimeout(r, saveWaitMs)));
  await Promise.race([host.flush().catch(() => undefined), limit]).finally(() => clearTimeout(timer));
  // Held back by another program's writes (read before the close keeps failing saves' edits).
  const title = host.snapshot.openMap?.title ?? "";
  const heldOpen = host.editsHeldInVersion;
  const kept = await host.keepEditsAtClose().catch(() => "lost" as const);
  // Read after: the close tries each map left once more, and one saved now is not named.
  const heldLeft = host.leftHeldInVersion;
  if (kept === "lost") {
    if (!mayAsk) return true;
    ui.ask();
    return false;
  }
  // Where a map left earlier has its edits in a version only, every such map is named, the open
  // one with them: the window shows only the open one, and the next start may open neither.
  const unwritten = host.inVersionAtClose;
  const named =
    heldLeft.length || unwritten.left.length
      ? namedAtCloseText(
          [...(heldOpen ? [title] : []), ...heldLeft],
          [...(unwritten.open ? [title] : []), ...unwritten.left],
        )
      : heldOpen
        ? HELD_AT_CLOSE_TEXT
        : unwritten.open
          ? KEPT_AT_CLOSE_TEXT
          : null;
  // A map in the trash is in no list the window shows: where its edits are is said too.
  const trashed = host.inTrashAtClose.length ? trashedAtCloseText(host.inTrashAtClose) : null;
  const text = named && trashed ? named + " · " + trashed : (named ?? trashed);
  if (text) await ui.tell(text);
  return true;
}
