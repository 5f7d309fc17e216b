// What the properties panel reads from and writes to a node, as plain functions: the due date and
// assignee with the tags generated from them, the user's own tags, links and the progress slice.
import { linkTarget, MAP_LINK_PREFIX } from "../../documents/rules";
import type { CommandName, EngineCommands, MindMapNode } from "../../editor/engine";
import { stripHtml } from "../../editor/outlineText";
import { dueDateParts } from "../../editor/filter/nodeFilter";

/** A tag the panel generated: shown on the node, kept in step with `bmapDue` and `bmapWho`. */
export interface GeneratedTag {
  text: string;
  bmap: true;
  style: { fill: string; color: string };
}

const WHO_STYLE = { fill: "#ECE5FA", color: "#5B3FA8" };
const DUE_STYLE = { fill: "#E2ECFD", color: "#1D4ED8" };
const PAST_DUE_STYLE = { fill: "#FDE2E2", color: "#B42318" };

export function isGeneratedTag(tag: unknown): tag is GeneratedTag {
  return !!tag && typeof tag === "object" && (tag as { bmap?: unknown }).bmap === true;
}

export function tagText(tag: unknown): string {
  if (typeof tag === "string") return tag;
  const text = tag && typeof tag === "object" ? (tag as { text?: unknown }).text : undefined;
  return typeof text === "string" ? text : "";
}

export function tagsOf(data: Record<string, unknown>): unknown[] {
  return Array.isArray(data.tag) ? data.tag : [];
}

export const userTags = (tags: unknown[]): unknown[] => tags.filter((t) => !isGeneratedTag(t));

/** The user tags as the tag field shows them. */
export const userTagText = (tags: unknown[]): string => userTags(tags).map(tagText).join(", ");

/** Past once 23:59:59 local time of the due day is earlier than now. */
export function isPastDue(due: unknown, now: Date = new Date()): boolean {
  const p = dueDateParts(due);
  return !!p && new Date(p.y, p.m - 1, p.d, 23, 59, 59).getTime() < now.getTime();
}

/** The generated tags for an assignee and a due date, assignee first. */
export function generatedTags(due: string, who: string, now: Date = new Date()): GeneratedTag[] {
  const out: GeneratedTag[] = [];
  if (who) out.push({ text: `@${who}`, bmap: true, style: { ...WHO_STYLE } });
  const p = dueDateParts(due);
  if (p)
    out.push({
      text: `마감 ${p.m}/${p.d}`,
      bmap: true,
      style: { ...(isPastDue(due, now) ? PAST_DUE_STYLE : DUE_STYLE) },
    });
  return out;
}

/**
 * The tag list after the tag field was edited to `text`: the typed tags (split at commas, trimmed,
 * empties dropped), where a typed tag whose text equals an existing user tag keeps that tag as it was
 * (a styled tag object stays an object), followed by the generated tags unchanged.
 */
export function tagsAfterEdit(current: unknown[], text: string): unknown[] {
  const unused = userTags(current);
  const typed = text
    .split(",")
    .map((t) => t.trim())
    .filter(Boolean);
  const kept = typed.map((t) => {
    const i = unused.findIndex((old) => tagText(old) === t);
    return i < 0 ? t : unused.splice(i, 1)[0];
  });
  return [...kept, ...current.filter(isGeneratedTag)];
}

export type LinkInput = { ok: true; url: string } | { ok: false };

/**
 * A typed link as it is stored: empty clears it; a bare address such as "example.com" becomes
 * "https://example.com" (the engine draws only links with a scheme); addresses of the kinds a node may
 * follow (web, mail, telephone, another map) stay as typed; any other scheme is refused.
 */
export function normalizeLink(value: string): LinkInput {
  const url = value.trim();
  if (!url) return { ok: true, url: "" };
  // "host:8080/path" is an address with a port, not a scheme.
  const scheme = /^([a-z][a-z0-9+.-]*):(?!\d)/i.exec(url);
  if (!scheme) return { ok: true, url: `https://${url}` };
  const target = linkTarget(url);
  return target && target.kind !== "missing" ? { ok: true, url } : { ok: false };
}

/** The linked map's id of a map link, else "". */
export function linkedMapId(hyperlink: unknown): string {
  if (typeof hyperlink !== "string" || !hyperlink.startsWith(MAP_LINK_PREFIX)) return "";
  try {
    return decodeURIComponent(hyperlink.slice(MAP_LINK_PREFIX.length));
  } catch {
    return "";
  }
}

export const isMapLink = (hyperlink: unknown): boolean =>
  typeof hyperlink === "string" && hyperlink.startsWith("brellowmarsh://");

/** A pie slice clockwise from 12 o'clock for `percent`, in a 20 × 20 box. */
export function progressPie(percent: number): string {
  const a = (percent / 100) * 2 * Math.PI;
  const r = 5.5;
  const x = (10 + r * Math.sin(a)).toFixed(2);
  const y = (10 - r * Math.cos(a)).toFixed(2);
  return `M10 10 L10 4.5 A ${r} ${r} 0 ${percent > 50 ? 1 : 0} 1 ${x} ${y} Z`;
}

/** The level of the icon with this prefix ("priority_", "progress_"), or 0. */
export function iconLevel(icons: unknown, prefix: string): number {
  if (!Array.isArray(icons)) return 0;
  const hit = icons.find((i): i is string => typeof i === "string" && i.startsWith(prefix));
  const n = hit ? Number(hit.slice(prefix.length)) : 0;
  return Number.isFinite(n) ? n : 0;
}

/** The node's title without markup. */
export function plainTitle(data: Record<string, unknown>): string {
  const text = data.text;
  return stripHtml(typeof text === "string" ? text : text == null ? "" : String(text), !!data.richText);
}

/** Runs one engine command (undoable); the panel's only way to write. */
export type CommandRunner = <K extends CommandName>(name: K, ...args: EngineCommands[K]) => void;

/**
 * Stores the due date and the assignee (either may be empty, then the key goes) and regenerates
 * their tags after the node's user tags.
 */
export function writeDueAndWho(run: CommandRunner, node: MindMapNode, due: string, who: string): void {
  const d = due.trim();
  const w = who.trim();
  run("SET_NODE_DATA", node, { bmapDue: d || undefined, bmapWho: w || undefined });
  const tags = tagsOf(node.getData());
  run("SET_NODE_TAG", node, [...userTags(tags), ...generatedTags(d, w)]);
}
