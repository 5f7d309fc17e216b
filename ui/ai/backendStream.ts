// One back-end AI run as a promise: subscribe to its events first (they may arrive before the
// starting command replies), start it, follow its progress, and cancel it on abort.
import { api, listen } from "../bridge";
import { AiError } from "./errors";

export interface StreamOptions {
  onText?: (text: string) => void;
  signal?: AbortSignal;
}

interface StreamPayload {
  id?: unknown;
  text?: unknown;
  done?: unknown;
  error?: unknown;
}

export const STOPPED = "멈췄습니다.";

export function newRunId(): string {
  const rand = Math.floor(Math.random() * 36 ** 4)
    .toString(36)
    .padStart(4, "0");
  return `a${Date.now().toString(36)}${rand}`;
}

function errorText(e: unknown): string {
  if (e instanceof Error) return e.message;
  return typeof e === "string" ? e : String(e);
}

export async function runBackendStream(
  start: (id: string) => Promise<unknown>,
  options: StreamOptions = {},
): Promise<string> {
  const { onText, signal } = options;
  if (signal?.aborted) throw new AiError(STOPPED);
  const id = newRunId();
  let settled = false;
  let unlisten: (() => void) | undefined;
  let resolveRun!: (text: string) => void;
  let rejectRun!: (e: AiError) => void;
  const done = new Promise<string>((res, rej) => {
    resolveRun = res;
    rejectRun = rej;
  });
  const onAbort = () => {
    api.aiCancel(id).catch(() => {});
    settle(() => rejectRun(new AiError(STOPPED)));
  };
  function settle(finish: () => void) {
    if (settled) return;
    settled = true;
    unlisten?.();
    signal?.removeEventListener("abort", onAbort);
    finish();
  }

  unlisten = await listen<StreamPayload>("ai-stream", (p) => {
    if (settled || !p || p.id !== id) return;
    if (p.error !== undefined) {
      settle(() => rejectRun(new AiError(errorText(p.error))));
      return;
    }
    if (typeof p.text === "string") onText?.(p.text);
    if (p.done === true) {
      const text = typeof p.text === "string" ? p.text.trim() : "";
      settle(() => resolveRun(text));
    }
  });
  if (settled) unlisten();
  signal?.addEventListener("abort", onAbort);
  if (signal?.aborted) onAbort();

  start(id).catch((e) => settle(() => rejectRun(new AiError(errorText(e)))));
  return done;
}
