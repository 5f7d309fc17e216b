// Reading a model's answer for display: fenced blocks that become cards, and the small text format
// between them. The result is plain data; the view turns it into text nodes only, because an answer
// is outside input and must never be read as markup.

export type BlockKind = "map-add" | "map-replace" | "app-action";

export type AnswerPart =
  | { type: "text"; text: string }
  | { type: "app-action"; body: string; actions: unknown[] | null }
  | { type: "map-add" | "map-replace"; body: string }
  | { type: "code"; body: string };

const KINDS = new Set<string>(["map-add", "map-replace", "app-action"]);

/** The list an app-action block holds: an array, an object's `actions`, or one object; else none. */
export function parseActions(body: string): unknown[] | null {
  let v: unknown;
  try {
    v = JSON.parse(body.trim());
  } catch {
    return null;
  }
  if (Array.isArray(v)) return v;
  if (v && typeof v === "object") {
    const inner = (v as { actions?: unknown }).actions;
    return Array.isArray(inner) ? inner : [v];
  }
  return null;
}

/** Cuts the answer at each fenced block; a block still being written runs to the end. */
export function splitAnswer(answer: string): AnswerPart[] {
  const parts: AnswerPart[] = [];
  const pushText = (text: string) => {
    if (text.trim() !== "") parts.push({ type: "text", text });
  };
  let rest = answer;
  for (;;) {
    const open = rest.indexOf("```");
    if (open < 0) break;
    const lineEnd = rest.indexOf("\n", open + 3);
    // An opening fence without its line feed yet is still text.
    if (lineEnd < 0) break;
    pushText(rest.slice(0, open));
    const info = rest.slice(open + 3, lineEnd).trim();
    const kind = /^[\w-]+/.exec(info)?.[0] ?? "";
    const bodyStart = lineEnd + 1;
    const close = rest.indexOf("```", bodyStart);
    const body = close < 0 ? rest.slice(bodyStart) : rest.slice(bodyStart, close);
    rest = close < 0 ? "" : rest.slice(close + 3);
    if (!KINDS.has(kind)) parts.push({ type: "code", body });
    else if (kind === "app-action") parts.push({ type: "app-action", body, actions: parseActions(body) });
    else parts.push({ type: kind as "map-add" | "map-replace", body });
  }
  pushText(rest);
  return parts;
}

/** A run of text, bold or not. */
export interface Span {
  text: string;
  bold: boolean;
}

export type Paragraph =
  | { type: "list"; items: { indent: number; spans: Span[] }[] }
  | { type: "heading"; lines: Span[][] }
  | { type: "lines"; lines: Span[][] };

const LIST_ITEM = /^( *)(?:[-*•]|\d+[.)]) (.*)$/;
const HEADING = /^#{1,4} (.*)$/;

/** Text between double asterisks is bold. */
export function spans(text: string): Span[] {
  const out: Span[] = [];
  const re = /\*\*(.+?)\*\*/g;
  let at = 0;
  for (let m = re.exec(text); m; m = re.exec(text)) {
    if (m.index > at) out.push({ text: text.slice(at, m.index), bold: false });
    out.push({ text: m[1], bold: true });
    at = m.index + m[0].length;
  }
  if (at < text.length) out.push({ text: text.slice(at), bold: false });
  return out;
}

export const LIST_INDENT_PX = 14;

export function richParagraphs(text: string): Paragraph[] {
  const trimmed = text.trim();
  if (trimmed === "") return [];
  return trimmed.split(/\n{2,}/).map((para): Paragraph => {
    const lines = para.split("\n");
    const items = lines.map((l) => LIST_ITEM.exec(l));
    if (items.every((m) => m !== null))
      return {
        type: "list",
        items: items.map((m) => ({
          indent: Math.floor(m![1].length / 2) * LIST_INDENT_PX,
          spans: spans(m![2]),
        })),
      };
    const heading = HEADING.exec(lines[0]);
    if (heading) return { type: "heading", lines: [spans(heading[1]), ...lines.slice(1).map(spans)] };
    return { type: "lines", lines: lines.map(spans) };
  });
}

/** The title of a generated map: its first "# " heading, else the topic, else a default. */
export function titleOfOutline(outline: string, topic: string): string {
  for (const line of outline.split("\n")) {
    const m = /^#\s+(.*)$/.exec(line);
    if (m && m[1].trim()) return m[1].trim();
  }
  return topic.trim() || "AI 마인드맵";
}
