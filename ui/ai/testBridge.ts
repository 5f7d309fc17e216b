// A stand-in for the bridge in the AI module's unit tests: commands are spies, `ai-stream` events
// are delivered by the test, and `isDesktop` can be switched.
import { vi } from "vitest";

type Handler = (payload: unknown) => void;
const handlers = new Set<Handler>();

export const bridgeState = { desktop: true };

export const fakeApi = {
  aiCliStatus: vi.fn(async (_tool: string): Promise<Record<string, unknown>> => ({ installed: false })),
  aiCliAuth: vi.fn(async (_tool: string): Promise<Record<string, unknown>> => ({ logged: false })),
  aiCliChat: vi.fn(async (_id: string, _tool: string, _prompt: string, _images?: string[]) => null),
  llmChat: vi.fn(
    async (
      _id: string,
      _base: string,
      _key: string | null | undefined,
      _model: string,
      _messages: unknown[],
    ) => null,
  ),
  aiCancel: vi.fn(async (_id: string) => null),
};

export function emitStream(payload: unknown): void {
  for (const h of [...handlers]) h(payload);
}
export function listenerCount(): number {
  return handlers.size;
}

export const bridgeModule = {
  get isDesktop() {
    return bridgeState.desktop;
  },
  api: fakeApi,
  listen: async (_event: string, handler: Handler) => {
    handlers.add(handler);
    return () => handlers.delete(handler);
  },
};
