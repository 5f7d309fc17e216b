// The conversations of the page's lifetime, one per map id. An answer is added to the conversation
// it was asked in, whichever map is open when it arrives; reloading the page forgets them all.
import type { ChatMessage } from "../askAi";

type Listener = () => void;

const EMPTY: readonly ChatMessage[] = [];

export class ChatHistories {
  private byMap = new Map<string, readonly ChatMessage[]>();
  private listeners = new Set<Listener>();
  /** Id changes in the order they happened; an answer asked before one follows it. */
  private renames: Array<{ from: string; to: string }> = [];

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

  /** A map's id changed with its title: its conversation goes with it. */
  rename(from: string, to: string): void {
    if (from === to) return;
    this.renames.push({ from, to });
    const moved = this.byMap.get(from);
    if (!moved) return;
    this.byMap.delete(from);
    this.byMap.set(to, moved);
    this.emit();
  }

  clear(mapKey: string): void {
    this.byMap.delete(mapKey);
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
