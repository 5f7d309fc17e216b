// The node filter: which nodes meet a condition, and the fading of the rest of the drawn map. A
// node stays clear when it matches, when something below it matches (the path to a match) or when
// something above it matches (the whole matching branch).
import type { MindMap, MindMapNode, NodeRecord } from "../engine";
import { collectAssigneesAndTags } from "../commandHelpers";

export type NodeData = Record<string, unknown>;
export type NodeTest = (data: NodeData) => boolean;

export const FADED_NODE_OPACITY = 0.16;
export const FADED_LINE_OPACITY = 0.12;
const WEEK_MS = 604_800_000;

/** The calendar date of a moment in the computer's own time zone, as "YYYY-MM-DD". */
export function localDateText(at: Date): string {
  const pad = (n: number) => String(n).padStart(2, "0");
  return `${at.getFullYear()}-${pad(at.getMonth() + 1)}-${pad(at.getDate())}`;
}

/**
 * A due date's year, month and day from its "YYYY-MM-DD" text, or null when the value is no such
 * date. The text itself is the date: parsing it as a time would read it as UTC midnight and shift it
 * a day west of Greenwich.
 */
export function dueDateParts(value: unknown): { y: number; m: number; d: number } | null {
  if (typeof value !== "string") return null;
  const match = /^(\d{4})-(\d{2})-(\d{2})/.exec(value.trim());
  if (!match) return null;
  const [y, m, d] = [Number(match[1]), Number(match[2]), Number(match[3])];
  return m >= 1 && m <= 12 && d >= 1 && d <= 31 ? { y, m, d } : null;
}

/** A due date as its "YYYY-MM-DD" text, which orders like the dates, or null. */
export function dueDateText(value: unknown): string | null {
  const p = dueDateParts(value);
  const pad = (n: number) => String(n).padStart(2, "0");
  return p ? `${p.y}-${pad(p.m)}-${pad(p.d)}` : null;
}

const iconsOf = (data: NodeData): string[] =>
  Array.isArray(data.icon) ? data.icon.filter((i): i is string => typeof i === "string") : [];

/** The number after "priority_" in the first such icon, else 0. */
export function priorityOf(data: NodeData): number {
  const icon = iconsOf(data).find((i) => i.startsWith("priority_"));
  const n = icon ? Number(icon.slice("priority_".length)) : 0;
  return Number.isFinite(n) ? n : 0;
}

const progressOf = (data: NodeData) => iconsOf(data).find((i) => i.startsWith("progress_"));

const tagTexts = (data: NodeData): string[] =>
  (Array.isArray(data.tag) ? data.tag : []).flatMap((t: unknown) => {
    if (typeof t === "string") return [t];
    const text = t && typeof t === "object" ? (t as { text?: unknown }).text : undefined;
    return typeof text === "string" ? [text] : [];
  });

export type FilterEntry =
  | { kind: "item"; icon: FilterIcon; item: string; label: string; test: NodeTest }
  | { kind: "heading"; label: string };

export type FilterIcon = "flag" | "progress" | "check" | "history" | "note" | "sticker" | "person" | "tag";

/** The filter menu's entries for a map, with "today" taken from the local calendar at `now`. */
export function filterChoices(root: NodeRecord | null | undefined, now: Date): FilterEntry[] {
  const today = localDateText(now);
  const weekEnd = localDateText(new Date(now.getTime() + WEEK_MS));
  const due = (d: NodeData) => dueDateText(d.bmapDue);
  const item = (icon: FilterIcon, text: string, label: string, test: NodeTest): FilterEntry => ({
    kind: "item",
    icon,
    item: text,
    label,
    test,
  });
  const entries: FilterEntry[] = [
    item("flag", "우선순위 높음 (1·2)", "우선순위 높음", (d) => [1, 2].includes(priorityOf(d))),
    item("flag", "우선순위 있는 주제", "우선순위", (d) => priorityOf(d) > 0),
    item("progress", "안 끝난 작업", "안 끝난 작업", (d) => {
      const p = progressOf(d);
      return p !== undefined && p !== "progress_8";
    }),
    item("check", "끝난 작업", "끝난 작업", (d) => progressOf(d) === "progress_8"),
    item("history", "마감 지남", "마감 지남", (d) => {
      const date = due(d);
      return date !== null && date < today;
    }),
    item("history", "7일 안 마감", "7일 안 마감", (d) => {
      const date = due(d);
      return date !== null && date >= today && date <= weekEnd;
    }),
    item("note", "메모 있는 주제", "메모 있음", (d) => typeof d.note === "string" && d.note.trim() !== ""),
    item("sticker", "스티커 붙은 주제", "스티커", (d) => iconsOf(d).some((i) => i.startsWith("st_"))),
  ];
  const { assignees, tags } = collectAssigneesAndTags(root);
  if (assignees.length) {
    entries.push({ kind: "heading", label: "담당자" });
    for (const who of assignees) entries.push(item("person", `@${who}`, `@${who}`, (d) => d.bmapWho === who));
  }
  if (tags.length) {
    entries.push({ kind: "heading", label: "태그" });
    for (const tag of tags) entries.push(item("tag", `#${tag}`, `#${tag}`, (d) => tagTexts(d).includes(tag)));
  }
  return entries;
}

/** Which nodes of a tree stay clear under a test, and how many match. */
export function filterVisibility<T>(
  root: T,
  childrenOf: (node: T) => readonly T[],
  dataOf: (node: T) => NodeData,
  test: NodeTest | null,
): { count: number; visible: Set<T> } {
  const visible = new Set<T>();
  let count = 0;
  // Answers whether the node or something below it matches.
  const walk = (node: T, ancestorMatched: boolean): boolean => {
    const matches = test !== null && test(dataOf(node));
    if (matches) count++;
    let below = false;
    for (const child of childrenOf(node)) if (walk(child, ancestorMatched || matches)) below = true;
    if (test === null || matches || below || ancestorMatched) visible.add(node);
    return matches || below;
  };
  walk(root, false);
  return { count, visible };
}

const setOpacity = (el: SVGElement | null | undefined, faded: boolean, value: number) => {
  if (el) el.style.opacity = faded ? String(value) : "";
};

/** Fades the drawn nodes that fail the test (none: clears all fading); answers the match count. */
export function applyFilter(engine: MindMap, test: NodeTest | null): number {
  const root = engine.renderer.root;
  if (!root) return 0;
  const { count, visible } = filterVisibility<MindMapNode>(
    root,
    (n) => n.children,
    (n) => n.getData() as NodeData,
    test,
  );
  const paint = (node: MindMapNode) => {
    setOpacity(node.group?.node, !visible.has(node) && !node.isRoot, FADED_NODE_OPACITY);
    node.children.forEach((child, i) => {
      setOpacity(node.lines[i], !visible.has(child), FADED_LINE_OPACITY);
      paint(child);
    });
  };
  paint(root);
  return count;
}
