// The conversations of the page's lifetime, one per map id, with what was applied of their answers.
// An answer is added to the conversation it was asked in, whichever map is open when it arrives;
// reloading the page forgets them all.
import type { ChatMessage } from "../askAi";

type Listener = () => void;

const EMPTY: readonly ChatMessage[] = [];
const NONE: ReadonlyMap<string, string> = new Map();

export class ChatHistories {
  private byMap = new Map<string, readonly ChatMessage[]>();
  private listeners = new Set<Listener>();
  /** Id changes in the order they happened; an answer asked before one follows it. */
  private renames: Array<{ from: string; to: string }> = [];
  /** By map: the confirmation of each applied block of its answers, by block key. */
  private appliedByMap = new Map<string, ReadonlyMap<string, string>>();
  /**
   * By map: the blocks being applied or applied. Kept apart from the panel, which shows another
   * conversation when an action opens another map: back here, a card must not run again.
   */
  private claimedByMap = new Map<string, Set<string>>();

  get(mapKey: string): readonly ChatMessage[] {
    return this.byMap.get(mapKey) ?? EMPTY;
  }

  /** A mark to give `append` for an answer that arrives later (see `rename`). */
  get mark(): number {
    return this.renames.length;
  }

  /**
   * Adds to the map's conversation. With the mark taken when the question was asked, the message
   * goes where that map's conversation is now, if the map's id changed with its title meanwhile.
   */
  append(mapKey: string, message: ChatMessage, askedAt = this.renames.length): readonly ChatMessage[] {
    const key = this.follow(mapKey, askedAt);
    const next = [...this.get(key), message];
    this.byMap.set(key, next);
    this.emit();
    return next;
  }

  /** The id a map known as `mapKey` at the mark has now. */
  follow(mapKey: string, since: number): string {
    let key = mapKey;
    for (let i = since; i < this.renames.length; i++)
      if (this.renames[i].from === key) key = this.renames[i].to;
    return key;
  }

  /** The confirmations of the conversation's applied blocks, by block key. */
  applied(mapKey: string): ReadonlyMap<string, string> {
    return this.appliedByMap.get(mapKey) ?? NONE;
  }

  /** Takes a block of the map's conversation for applying; false when it is taken already. */
  claim(mapKey: string, blockKey: string): boolean {
    const claimed = this.claimedByMap.get(mapKey) ?? new Set<string>();
    if (claimed.has(blockKey)) return false;
    claimed.add(blockKey);
    this.claimedByMap.set(mapKey, claimed);
    return true;
  }

  /**
   * The end of a claimed block, in the conversation it was claimed in (see `append` for the mark):
   * its confirmation, or null when it failed and may be tried again.
   */
  settle(mapKey: string, blockKey: string, done: string | null, claimedAt: number): void {
    const key = this.follow(mapKey, claimedAt);
    if (done === null) {
      this.claimedByMap.get(key)?.delete(blockKey);
      return;
    }
    this.appliedByMap.set(key, new Map(this.applied(key)).set(blockKey, done));
    this.emit();
  }

  /** A map's id changed with its title: its conversation goes with it. */
  rename(from: string, to: string): void {
    if (from === to) return;
    this.renames.push({ from, to });
    for (const byMap of [this.appliedByMap, this.claimedByMap] as Map<string, unknown>[]) {
      const moving = byMap.get(from);
      if (moving === undefined) continue;
      byMap.delete(from);
      byMap.set(to, moving);
    }
    const moved = this.byMap.get(from);
    if (!moved) return;
    this.byMap.delete(from);
    this.byMap.set(to, moved);
    this.emit();
  }

  clear(mapKey: string): void {
    this.byMap.delete(mapKey);
    this.appliedByMap.delete(mapKey);
    this.claimedByMap.delete(mapKey);
    this.emit();
  }

  subscribe = (listener: Listener): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private emit(): void {
    for (const l of [...this.listeners]) l();
  }
}

export const chatHistories = new ChatHistories();
