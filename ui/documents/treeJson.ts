// The JSON text of a map's tree made in parts: on a large map one JSON.stringify of the whole tree
// fills a frame (tens of ms in JavaScriptCore), so the autosave writes it branch by branch and
// lets the page draw between the parts.

type Obj = Record<string, unknown>;

/** A node record: a plain object with a list of children. */
const isRecord = (v: unknown): v is Obj & { children: unknown[] } =>
  v !== null &&
  typeof v === "object" &&
  !Array.isArray(v) &&
  Array.isArray((v as Obj).children) &&
  typeof (v as Obj).toJSON !== "function";

/**
 * A branch of at most this many records is written by one JSON.stringify: the engine's own writer is
 * several times faster than a walk in script and leaves far less garbage, and a few hundred records
 * take well under a millisecond.
 */
const WHOLE_RECORDS = 256;

/**
 * JSON.stringify's text of `tree` (null for undefined). After about `budgetMs` of writing it waits
 * for `pause` before going on, so the tree must not change meanwhile: give it a copy of its own.
 * Branches of at most `wholeRecords` records are written at once.
 */
export async function treeJsonInParts(
  tree: unknown,
  pause: () => Promise<void>,
  budgetMs = 4,
  wholeRecords = WHOLE_RECORDS,
): Promise<string> {
  if (!isRecord(tree)) return JSON.stringify(tree) ?? "null";
  // Each part's pieces are joined within that part: one join of every piece at the end would
  // itself fill a frame.
  const parts: string[] = [];
  let out: string[] = [];
  // What is still to be written, the next last: finished text, or a record still to write.
  const todo: Array<string | Obj> = [tree];
  let since = performance.now();
  while (todo.length > 0) {
    const next = todo.pop()!;
    if (typeof next === "string") {
      out.push(next);
      continue;
    }
    if (hasAtMost(next as Obj & { children: unknown[] }, wholeRecords)) out.push(JSON.stringify(next));
    else {
      const opened = openRecord(next as Obj & { children: unknown[] });
      for (let i = opened.length - 1; i >= 0; i--) todo.push(opened[i]);
    }
    if (performance.now() - since > budgetMs) {
      parts.push(out.join(""));
      out = [];
      await pause();
      since = performance.now();
    }
  }
  parts.push(out.join(""));
  return parts.join("");
}

/**
 * Whether the branch under `rec` holds at most `limit` records; stops counting past it, so a look
 * costs at most `limit` steps.
 */
function hasAtMost(rec: Obj & { children: unknown[] }, limit: number): boolean {
  const stack: Array<Obj & { children: unknown[] }> = [rec];
  let seen = 0;
  while (stack.length > 0) {
    if (++seen > limit) return false;
    for (const child of stack.pop()!.children) if (isRecord(child)) stack.push(child);
  }
  return true;
}

/** A record's text around its children, which are left as records to open in their turn. */
function openRecord(rec: Obj & { children: unknown[] }): Array<string | Obj> {
  const parts: Array<string | Obj> = [];
  let sep = "{";
  for (const key of Object.keys(rec)) {
    const value = rec[key];
    if (key === "children") {
      parts.push(`${sep}"children":[`);
      rec.children.forEach((child, i) => {
        if (i > 0) parts.push(",");
        parts.push(isRecord(child) ? child : (JSON.stringify(child) ?? "null"));
      });
      parts.push("]");
    } else {
      const text = JSON.stringify(value);
      if (text === undefined) continue;
      parts.push(`${sep}${JSON.stringify(key)}:${text}`);
    }
    sep = ",";
  }
  parts.push(sep === "{" ? "{}" : "}");
  return parts;
}
