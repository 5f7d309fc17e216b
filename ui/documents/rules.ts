// The document host's rules that need no engine and no back end.
import { isObject, type Settings } from "../app/settings/settings";

interface TreeNode {
  data?: { text?: unknown } & Record<string, unknown>;
  children?: TreeNode[];
}

/**
 * What decides whether a save is needed: the tree, the layout and the theme choice, in their own key
 * order. The tree is the engine's copy, in which every selection mark is false: a selection is no
 * change of the map. Plain text, without a replacer, which would cost more than the text on a large map.
 */
export function mapFingerprint(root: unknown, layout: unknown, themeChoice: unknown): string {
  return fingerprintOfTreeText(JSON.stringify(root ?? null), layout, themeChoice);
}

/** The same fingerprint over the tree's JSON text already made. */
export function fingerprintOfTreeText(treeText: string, layout: unknown, themeChoice: unknown): string {
  return `[${treeText},${JSON.stringify(layout ?? null)},${JSON.stringify(themeChoice ?? null)}]`;
}

const DEFAULT_NAMES = ["중심 주제", "새 마인드맵", "조직 이름", "프로젝트 일정", "해결할 문제"];
const DEFAULT_ID = new RegExp(`^(?:${DEFAULT_NAMES.join("|")})(?: \\(\\d+\\))?$`);

/** Map ids that follow the title: a default name, perhaps with the " (n)" that made it unique. */
export function isDefaultMapId(id: string): boolean {
  return DEFAULT_ID.test(id);
}

/** The title a save is made under: the root text without markup, trimmed, else the current title. */
export function titleFromRootText(text: unknown, currentTitle: string): string {
  let plain = typeof text === "string" ? text : "";
  if (plain.includes("<")) {
    const doc = new DOMParser().parseFromString(plain, "text/html");
    plain = doc.body.textContent ?? "";
  }
  plain = plain.trim();
  return plain || currentTitle;
}

export function countNodes(root: TreeNode | null | undefined): number {
  if (!root) return 0;
  let n = 0;
  const stack: TreeNode[] = [root];
  while (stack.length) {
    const node = stack.pop()!;
    n++;
    if (Array.isArray(node.children)) for (const c of node.children) stack.push(c);
  }
  return n;
}

export const PERFORMANCE_NODE_COUNT = 400;
export const RECENT_LIMIT = 20;

/** The recent ids with `id` in front, each id once, at most twenty. */
export function withRecent(recent: readonly string[], id: string): string[] {
  return [id, ...recent.filter((r) => r !== id)].slice(0, RECENT_LIMIT);
}

/** Every stored reference to `oldId` in the settings now names `newId`. */
export function renameInSettings(s: Settings, oldId: string, newId: string, openId: string | null): Settings {
  if (isObject(s.prefs) && isObject(s.prefs.mapFolders) && oldId in s.prefs.mapFolders) {
    const folders = { ...s.prefs.mapFolders };
    folders[newId] = folders[oldId];
    delete folders[oldId];
    s.prefs = { ...s.prefs, mapFolders: folders };
  }
  if (s.lastMap === oldId || openId === newId) s.lastMap = newId;
  if (Array.isArray(s.pinned)) s.pinned = s.pinned.map((p) => (p === oldId ? newId : p));
  return s;
}

export const MAP_LINK_PREFIX = "brellowmarsh://map/";
// The schemes the engine turns into links; anything else in a document is not followed.
const LINK_SCHEMES = ["http:", "https:", "mailto:", "tel:"];

export type LinkTarget =
  { kind: "map"; id: string } | { kind: "missing" } | { kind: "url"; url: string } | null;

/** Where a clicked node link leads: a map of this program, an outside address, or nowhere. */
export function linkTarget(href: unknown): LinkTarget {
  if (typeof href !== "string") return null;
  const url = href.trim();
  if (url.toLowerCase().startsWith(MAP_LINK_PREFIX)) {
    try {
      const id = decodeURIComponent(url.slice(MAP_LINK_PREFIX.length));
      return id ? { kind: "map", id } : { kind: "missing" };
    } catch {
      return { kind: "missing" };
    }
  }
  const scheme = /^([a-z][a-z0-9+.-]*:)/i.exec(url);
  return scheme && LINK_SCHEMES.includes(scheme[1].toLowerCase()) ? { kind: "url", url } : null;
}

export function mapLink(id: string): string {
  return MAP_LINK_PREFIX + encodeURIComponent(id);
}

/**
 * Runs jobs one after another: the next starts when the one before has settled. A job the user
 * asked for (opening, renaming, deleting a map…) goes before the background jobs still waiting
 * (saves, take-ins, retries), and a long background job asks `askedWaiting` between its steps to
 * make way for it: the user never waits for more than the one step under way.
 */
export class Lane {
  private readonly queue: Array<{ asked: boolean; start: () => void; settled: Promise<unknown> }> = [];
  private running: Promise<unknown> | null = null;

  get busy(): boolean {
    return this.running !== null || this.queue.length > 0;
  }

  /** A job the user asked for waits for the one running. */
  get askedWaiting(): boolean {
    return this.queue.some((q) => q.asked);
  }

  /** Queues a background job. */
  run<T>(job: () => Promise<T>): Promise<T> {
    return this.enqueue(job, false);
  }

  /** Queues a job the user asked for: after the other such jobs, before the background ones. */
  runAsked<T>(job: () => Promise<T>): Promise<T> {
    return this.enqueue(job, true);
  }

  /** Resolves once every job queued so far has settled. */
  idle(): Promise<void> {
    const all = [this.running, ...this.queue.map((q) => q.settled)];
    return Promise.allSettled(all).then(() => undefined);
  }

  private enqueue<T>(job: () => Promise<T>, asked: boolean): Promise<T> {
    let start!: () => void;
    const began = new Promise<void>((r) => (start = r));
    const result = began.then(job).finally(() => {
      this.running = null;
      this.next();
    });
    const entry = { asked, start, settled: result.catch(() => undefined) };
    const at = asked ? this.queue.findIndex((q) => !q.asked) : -1;
    if (at < 0) this.queue.push(entry);
    else this.queue.splice(at, 0, entry);
    // Started in a later microtask, as a job queued behind a settled one always was.
    if (!this.running) void Promise.resolve().then(() => this.next());
    return result;
  }

  private next(): void {
    if (this.running) return;
    const entry = this.queue.shift();
    if (!entry) return;
    this.running = entry.settled;
    entry.start();
  }
}
