// A substitute back end for the page opened in a plain browser: answers the commands from the
// browser's local storage so that the interface can be previewed without the desktop shell.
import { SAVE_REFUSED } from "./commands";
import { parseOutlineMarkdown, previewNode, type PreviewNode } from "./previewOutline";

interface PreviewDoc {
  id: string;
  title: string;
  mindMap: { root?: PreviewNode; [key: string]: unknown };
  mtime: number;
}
type Docs = Record<string, PreviewDoc>;

const DOCS = "bmap-mock-docs";
const TRASH = "bmap-mock-trash";
const TEMPLATES = "bmap-mock-tpl";
const SETTINGS = "bmap-mock-settings";

/** The stored settings; undefined when the stored text is not a JSON object. */
function readSettings(): Record<string, unknown> | undefined {
  const raw = localStorage.getItem(SETTINGS);
  if (raw === null) return {};
  try {
    const v: unknown = JSON.parse(raw);
    if (v && typeof v === "object" && !Array.isArray(v)) return v as Record<string, unknown>;
  } catch {
    // Damaged below.
  }
  return undefined;
}

// Without a prototype, ids such as "constructor" or "__proto__" are ordinary keys like any other.
function readObject<T>(key: string): Record<string, T> {
  const out = Object.create(null) as Record<string, T>;
  try {
    const v: unknown = JSON.parse(localStorage.getItem(key) ?? "{}");
    return v !== null && typeof v === "object" && !Array.isArray(v) ? Object.assign(out, v) : out;
  } catch {
    return out;
  }
}

function writeDocs(docs: Docs) {
  try {
    localStorage.setItem(DOCS, JSON.stringify(docs));
  } catch {
    // A full or disabled storage loses the preview's documents, nothing else.
  }
}

function countNodes(node: PreviewNode | undefined): number {
  if (!node) return 1;
  return 1 + (node.children ?? []).reduce((n, c) => n + countNodes(c), 0);
}

function uniqueId(base: string, taken: Record<string, unknown>) {
  let id = base;
  for (let n = 2; id in taken; n++) id = `${base} (${n})`;
  return id;
}

const exe = "brellowmarsh.exe";

export async function mockBackend(name: string, args: Record<string, unknown>): Promise<unknown> {
  const docs = readObject<PreviewDoc>(DOCS);
  const str = (k: string) => (typeof args[k] === "string" ? (args[k] as string) : "");
  switch (name) {
    case "list_maps":
      return Object.values(docs)
        .map((d) => ({
          id: d.id,
          title: d.title,
          updatedAt: d.mtime,
          nodeCount: countNodes(d.mindMap?.root),
        }))
        .sort((a, b) => b.updatedAt - a.updatedAt);
    case "load_map": {
      const doc = docs[str("id")];
      if (!doc) throw "문서를 찾을 수 없습니다";
      return doc;
    }
    case "save_map": {
      const now = Date.now();
      const id = str("id");
      // As the back end does: never over a stored map changed since the time the page's content is based on.
      if (typeof args.baseMtime === "number" && docs[id] && docs[id].mtime !== args.baseMtime)
        throw SAVE_REFUSED;
      docs[id] = { id, title: str("title"), mindMap: args.mindMap as PreviewDoc["mindMap"], mtime: now };
      writeDocs(docs);
      return now;
    }
    case "create_map": {
      const title = str("title");
      const id = uniqueId(title === "" ? "새 마인드맵" : title, docs);
      const markdown = args.markdown;
      const root = typeof markdown === "string" ? parseOutlineMarkdown(markdown, title) : previewNode(title);
      const layout = typeof args.layout === "string" ? args.layout : "mindMap";
      docs[id] = {
        id,
        title,
        mtime: Date.now(),
        mindMap: { layout, root, theme: { template: "default", config: {} } },
      };
      writeDocs(docs);
      return id;
    }
    case "delete_map": {
      const id = str("id");
      if (docs[id]) {
        const trash = readObject<PreviewDoc>(TRASH);
        trash[`${id}-${Date.now()}`] = docs[id];
        delete docs[id];
        writeDocs(docs);
        localStorage.setItem(TRASH, JSON.stringify(trash));
      }
      return null;
    }
    case "list_trash":
      // Newest first, as the desktop back end lists them.
      return Object.entries(readObject<PreviewDoc>(TRASH))
        .map(([key, d]) => ({
          key,
          title: d.title,
          deletedAt: Number(key.slice(key.lastIndexOf("-") + 1)),
          nodeCount: countNodes(d.mindMap?.root),
        }))
        .sort((a, b) => b.deletedAt - a.deletedAt);
    case "restore_trash": {
      const trash = readObject<PreviewDoc>(TRASH);
      const key = str("key");
      const doc = trash[key];
      if (!doc) throw "휴지통에 없는 항목입니다";
      const id = uniqueId(doc.title, docs);
      docs[id] = { ...doc, id };
      delete trash[key];
      writeDocs(docs);
      localStorage.setItem(TRASH, JSON.stringify(trash));
      return id;
    }
    case "purge_trash": {
      const key = args.key;
      const trash = typeof key === "string" && key !== "" ? readObject<PreviewDoc>(TRASH) : {};
      if (typeof key === "string") delete trash[key];
      localStorage.setItem(TRASH, JSON.stringify(trash));
      return null;
    }
    case "snapshot_map":
      return false;
    case "list_versions":
      return [];
    case "get_user_templates": {
      const raw = localStorage.getItem(TEMPLATES);
      return raw === null ? [] : JSON.parse(raw);
    }
    case "set_user_templates":
      localStorage.setItem(TEMPLATES, JSON.stringify(args.templates));
      return null;
    case "rename_map":
      return str("id");
    case "markdown_to_tree":
      return parseOutlineMarkdown(str("markdown"), str("title"));
    case "tree_to_markdown":
      return "";
    case "get_settings": {
      const stored = readSettings();
      return stored ?? { damaged: true };
    }
    case "set_settings":
      // As the back end does: stored text that cannot be read is kept aside, not written over.
      if (readSettings() === undefined)
        localStorage.setItem(`${SETTINGS}.damaged`, localStorage.getItem(SETTINGS) ?? "");
      localStorage.setItem(SETTINGS, JSON.stringify(args.settings));
      return null;
    case "docs_dir":
      return "(브라우저 미리보기)";
    case "take_pending_open":
      return null;
    case "ai_cli_status":
      return { installed: false };
    case "e2e_mode":
      return false;
    case "mcp_path_status":
      return { claudeCode: "none", claudeDesktop: "none", codex: "none", gemini: "none" };
    case "mcp_selftest":
      return { ok: true, tools: 11, ms: 40 };
    case "mcp_status":
      return { claudeCode: false, claudeDesktop: false, codex: false, gemini: false };
    case "mcp_info":
      return {
        exePath: exe,
        claudeCodeCommand: `claude mcp add --scope user brellowmarsh -- "${exe}" mcp`,
        codexCommand: `codex mcp add brellowmarsh -- "${exe}" mcp`,
        geminiCommand: `gemini mcp add -s user brellowmarsh "${exe}" mcp`,
        desktopConfig: {},
      };
    default:
      throw `브라우저 미리보기에서는 지원하지 않는 기능입니다 (${name})`;
  }
}
