// The conversations of the page's lifetime, one per map id. An answer is added to the conversation
// it was asked in, whichever map is open when it arrives; reloading the page forgets them all.
import type { ChatMessage } from "../askAi";

type Listener = () => void;

const EMPTY: readonly ChatMessage[] = [];

export class ChatHistories {
  private byMap = new Map<string, readonly ChatMessage[]>();
  private listeners = new Set<Listener>();

  get(mapKey: string): readonly ChatMessage[] {
    return this.byMap.get(mapKey) ?? EMPTY;
  }

  append(mapKey: string, message: ChatMessage): readonly ChatMessage[] {
    const next = [...this.get(mapKey), message];
    this.byMap.set(mapKey, next);
    this.emit();
    return next;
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
