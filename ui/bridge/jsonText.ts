// Arguments already written as JSON: a large map's text is made once, in parts, by the page, and
// goes to the back end as it is instead of being serialized again in one piece when it is sent.

/** A value already written as JSON text. */
export class JsonText {
  constructor(readonly text: string) {}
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
