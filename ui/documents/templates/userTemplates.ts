// The user's own templates: reading whatever `templates.json` holds, making a record from the open
// map, and the title a template gives the map it creates.
import type { TemplateRecord } from "./builtinTemplates";

export const USER_TEMPLATE_DESC = "내가 만든 템플릿";

export interface UserTemplates {
  /** The stored array as read, so a delete writes back every entry it did not remove. */
  stored: unknown[];
  /** The entries the gallery can show. */
  records: TemplateRecord[];
}

const isRecord = (v: unknown): v is Record<string, unknown> =>
  !!v && typeof v === "object" && !Array.isArray(v);
const optionalText = (v: unknown) => v === undefined || typeof v === "string";

/**
 * The gallery's view of the stored value. The file holds whatever JSON the back end was given, so a
 * value that is not an array, or an entry without a text id and name (or with a non-text outline),
 * counts as no template instead of breaking the gallery.
 */
export function readUserTemplates(value: unknown): UserTemplates {
  if (!Array.isArray(value)) return { stored: [], records: [] };
  const records: TemplateRecord[] = [];
  for (const v of value) {
    if (!isRecord(v) || typeof v.id !== "string" || typeof v.name !== "string") continue;
    if (!optionalText(v.markdown) || !optionalText(v.root)) continue;
    records.push({
      id: v.id,
      name: v.name,
      desc: typeof v.desc === "string" && v.desc ? v.desc : USER_TEMPLATE_DESC,
      layout: typeof v.layout === "string" && v.layout ? v.layout : "mindMap",
      theme: typeof v.theme === "string" && v.theme ? v.theme : "dancheong",
      // The user's templates all live under their own tab, whatever an edited file says.
      cat: "mine",
      ...(typeof v.markdown === "string" ? { markdown: v.markdown } : {}),
      ...(typeof v.root === "string" ? { root: v.root } : {}),
      ...(typeof v.createdAt === "number" ? { createdAt: v.createdAt } : {}),
    });
  }
  return { stored: value, records };
}

/** The stored list without the entries of that id. */
export function withoutTemplate(stored: unknown[], id: string): unknown[] {
  return stored.filter((v) => !(isRecord(v) && v.id === id));
}

/** A new user template; its keys are written in this order and the file keeps it. */
export function makeUserTemplate(args: {
  name: string;
  desc: string;
  layout: string;
  theme: string;
  markdown: string;
  now: number;
}): TemplateRecord {
  return {
    id: "u" + args.now.toString(36),
    name: args.name,
    desc: args.desc || USER_TEMPLATE_DESC,
    layout: args.layout,
    theme: args.theme,
    cat: "mine",
    markdown: args.markdown || `# ${args.name}`,
    createdAt: args.now,
  };
}

/** What `createNewMap` is called with when a template is picked. */
export function newMapArgs(tpl: TemplateRecord): {
  title: string;
  markdown: string | null;
  layout: string;
  theme: string;
} {
  if (tpl.markdown) {
    const heading = tpl.markdown.split(/\r?\n/).find((l) => /^#\s/.test(l));
    const title = heading?.replace(/^#\s/, "").trim();
    return { title: title || tpl.name, markdown: tpl.markdown, layout: tpl.layout, theme: tpl.theme };
  }
  return { title: tpl.root || "중심 주제", markdown: null, layout: tpl.layout, theme: tpl.theme };
}
