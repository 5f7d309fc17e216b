// Arguments already written as JSON: a large map's text is made once, in parts, by the page, and
// goes to the back end as it is instead of being serialized again in one piece when it is sent.

/**
 * A value already written as JSON text. With `pause`, a long text goes to the back end in pieces,
 * one after each pause (the next frame), so that no one message of a large map holds a frame.
 */
export class JsonText {
  constructor(
    readonly text: string,
    readonly pause?: () => Promise<void>,
  ) {}
}

/** Characters of a piece of a long message: the shell reads each piece in a few ms. */
export const PIECE_CHARS = 1 << 18;

/** The text cut into pieces of at most `size` characters, never between the halves of a surrogate pair. */
export function splitText(text: string, size = PIECE_CHARS): string[] {
  const pieces: string[] = [];
  for (let at = 0; at < text.length;) {
    let end = Math.min(text.length, at + size);
    const next = text.charCodeAt(end);
    if (end < text.length && next >= 0xdc00 && next <= 0xdfff && end - 1 > at) end--;
    pieces.push(text.slice(at, end));
    at = end;
  }
  return pieces;
}

/** How the arguments ask to be sent in pieces: the pause of the first JsonText that has one. */
export function piecesPause(args: Record<string, unknown>): (() => Promise<void>) | undefined {
  for (const v of Object.values(args)) if (v instanceof JsonText && v.pause) return v.pause;
  return undefined;
}

const hasJsonText = (args: Record<string, unknown>) => Object.values(args).some((v) => v instanceof JsonText);

/**
 * An object's JSON text as JSON.stringify writes it (keys in order, undefined values left out), with
 * each JsonText value put in as it is.
 */
export function objectJsonText(fields: Record<string, unknown>): string {
  // Joined with +, not join(): the engine then copies a large map's text once, when it is sent,
  // rather than once more here.
  let out = "";
  for (const [k, v] of Object.entries(fields)) {
    const text = v instanceof JsonText ? v.text : JSON.stringify(v);
    if (text !== undefined) out += (out ? "," : "{") + JSON.stringify(k) + ":" + text;
  }
  return out ? out + "}" : "{}";
}

/** The arguments' JSON text when one of them is a JsonText, else null. */
export function argsText(args: Record<string, unknown>): string | null {
  return hasJsonText(args) ? objectJsonText(args) : null;
}

/** The arguments with every JsonText read back into its value (where nothing is sent as text). */
export function readJsonTexts(args: Record<string, unknown>): Record<string, unknown> {
  if (!hasJsonText(args)) return args;
  return Object.fromEntries(
    Object.entries(args).map(([k, v]) => [k, v instanceof JsonText ? (JSON.parse(v.text) as unknown) : v]),
  );
}
