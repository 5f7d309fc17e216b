// The shell's script library: command invocation and event subscription over the injected object.
// Loaded on first use by the bridge, and only inside the desktop shell.
import { findInternals, type ShellEvent, type Unlisten } from "./internals";
import { argsText, PIECE_CHARS, piecesPause, splitText } from "./jsonText";

function internals() {
  const found = findInternals();
  if (!found) throw new Error("the desktop shell is not present");
  return found;
}

export function invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown> {
  const text = args === undefined ? null : argsText(args);
  if (text === null) return internals().invoke(cmd, args);
  const pause = piecesPause(args!);
  return pause && text.length > PIECE_CHARS
    ? internals().invokePieces(cmd, splitText(text), pause)
    : internals().invokeText(cmd, text);
}

export function listen<T>(event: string, handler: (e: ShellEvent<T>) => void): Promise<Unlisten> {
  return internals().listen(event, handler as (e: ShellEvent) => void);
}
