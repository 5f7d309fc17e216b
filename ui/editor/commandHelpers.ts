// Helpers through which the ribbon, menus, mini toolbar and shortcuts drive the engine.
import type {
  ArglessCommandName,
  AssociativeLine,
  CommandName,
  EngineCommands,
  MindMap,
  MindMapNode,
  NodeRecord,
} from "./engine";

/** What the helpers need from the application around them. */
export interface EditorHost {
  engine: MindMap | null;
  /** Shows a short status message. */
  notify(message: string): void;
  closeMenus?(): void;
}

export function blurFocus(): void {
  const el = document.activeElement as HTMLElement | null;
  if (el && el !== document.body) el.blur?.();
}

export function selectedNodes(host: EditorHost): MindMapNode[] {
  return host.engine ? [...host.engine.renderer.activeNodeList] : [];
}

/** The selection; with nothing selected the root is selected and returned. */
export function targetNodes(host: EditorHost): MindMapNode[] {
  const engine = host.engine;
  if (!engine) return [];
  const r = engine.renderer;
  if (r.activeNodeList.length) return [...r.activeNodeList];
  if (!r.root) return [];
  r.clearActiveNodeList();
  r.addNodeToActiveList(r.root);
  r.emitNodeActiveEvent(r.root);
  return [r.root];
}

export function runEngineCommand<K extends CommandName>(
  host: EditorHost,
  name: K,
  ...args: EngineCommands[K]
): void {
  host.engine?.execCommand(name, ...args);
  blurFocus();
}

export function runOnTargets(host: EditorHost, name: ArglessCommandName): void {
  if (targetNodes(host).length) host.engine!.execCommand(name);
}

export function setStyleOnTargets(host: EditorHost, key: string, value: unknown): void {
  for (const n of targetNodes(host)) host.engine!.execCommand("SET_NODE_STYLE", n, key, value);
  host.closeMenus?.();
  blurFocus();
}

export function stepFontSize(host: EditorHost, step: number): void {
  for (const n of targetNodes(host)) {
    const size = Number(n.getStyle("fontSize"));
    const base = Number.isFinite(size) && n.getStyle("fontSize") !== "" ? size : 14;
    host.engine!.execCommand("SET_NODE_STYLE", n, "fontSize", Math.min(48, Math.max(10, base + step)));
  }
}

const BOLD = ["bold", "700", "800", "900"];

export function toggleBold(host: EditorHost): void {
  const list = targetNodes(host);
  const allBold = list.length > 0 && list.every((n) => BOLD.includes(String(n.getStyle("fontWeight"))));
  for (const n of list)
    host.engine!.execCommand("SET_NODE_STYLE", n, "fontWeight", allBold ? "normal" : "bold");
}

export function toggleStyleValue(host: EditorHost, key: string, on: string, off: string): void {
  const list = targetNodes(host);
  const allOn = list.length > 0 && list.every((n) => n.getStyle(key) === on);
  for (const n of list) host.engine!.execCommand("SET_NODE_STYLE", n, key, allOn ? off : on);
}

const iconsOf = (n: MindMapNode): string[] => {
  const icon = n.getData("icon");
  return Array.isArray(icon) ? (icon as string[]) : [];
};

export function setIconLevel(host: EditorHost, prefix: string, level: number): void {
  for (const n of targetNodes(host)) {
    const rest = iconsOf(n).filter((i) => !i.startsWith(prefix));
    host.engine!.execCommand("SET_NODE_ICON", n, level > 0 ? [prefix + level, ...rest] : rest);
  }
  host.closeMenus?.();
}

export function toggleSticker(host: EditorHost, key: string): void {
  const name = `st_${key}`;
  for (const n of targetNodes(host)) {
    const icons = iconsOf(n);
    host.engine!.execCommand(
      "SET_NODE_ICON",
      n,
      icons.includes(name) ? icons.filter((i) => i !== name) : [...icons, name],
    );
  }
}

export function editSelected(host: EditorHost): void {
  const node = selectedNodes(host)[0];
  if (node) void host.engine!.textEdit.show({ node });
}

/** A new sibling before the first selected node, with its editor open. */
export function insertSiblingBefore(host: EditorHost): void {
  const engine = host.engine;
  const node = selectedNodes(host)[0];
  if (!engine || !node || node.isRoot || !node.parent) return;
  const i = node.parent.children.indexOf(node);
  if (i > 0) {
    engine.execCommand("INSERT_NODE", true, [node.parent.children[i - 1]]);
    return;
  }
  // First child: the new node goes in after it and is put first before it is drawn, so that its
  // editor opens with that drawing and takes the keys typed right after.
  const siblings = node.parent.nodeData.children ?? [];
  engine.execCommand("INSERT_NODE", true, [node]);
  const at = siblings.indexOf(node.nodeData);
  if (at !== -1 && at + 1 < siblings.length) siblings.splice(at, 0, ...siblings.splice(at + 1, 1));
}

export const STYLE_COPY_KEYS = [
  "fillColor",
  "color",
  "borderColor",
  "borderWidth",
  "fontWeight",
  "fontStyle",
  "textDecoration",
  "fontSize",
  "fontFamily",
  "shape",
  "borderDasharray",
];

let styleClipboard: Record<string, unknown> | null = null;

export function copyNodeStyle(host: EditorHost): void {
  const node = selectedNodes(host)[0];
  if (!node) return;
  const data = node.getData();
  styleClipboard = {};
  for (const k of STYLE_COPY_KEYS) if (data[k] !== undefined) styleClipboard[k] = data[k];
  host.notify(
    Object.keys(styleClipboard).length
      ? "서식을 복사했습니다 · 다른 주제를 고르고 Ctrl+Shift+V"
      : "이 주제에는 따로 지정한 서식이 없습니다",
  );
}

export function pasteNodeStyle(host: EditorHost): void {
  if (!styleClipboard) {
    host.notify("먼저 서식을 복사하세요 (Ctrl+Shift+C)");
    return;
  }
  for (const n of targetNodes(host)) host.engine!.execCommand("SET_NODE_STYLES", n, { ...styleClipboard });
}

let focusMode = false;
const focusListeners = new Set<() => void>();

function setFocusMode(on: boolean): void {
  focusMode = on;
  for (const l of [...focusListeners]) l();
}

export function isFocusMode(): boolean {
  return focusMode;
}

/** Calls `listener` whenever branch focus goes on or off; answers the unsubscribing. */
export function subscribeFocusMode(listener: () => void): () => void {
  focusListeners.add(listener);
  return () => focusListeners.delete(listener);
}

/** Shows only the chosen branch (F4), or everything again. */
export function focusBranch(host: EditorHost): void {
  const engine = host.engine;
  if (!engine) return;
  if (focusMode) {
    engine.execCommand("EXPAND_ALL");
    setFocusMode(false);
    host.notify("모든 가지를 다시 보여 줍니다");
    return;
  }
  const node = selectedNodes(host)[0];
  if (!node || node.isRoot) {
    host.notify("보고 싶은 가지의 주제를 하나 고르세요");
    return;
  }
  const uid = node.uid;
  const path = [...node.ancestors(), node];
  engine.execCommand("UNEXPAND_ALL", true);
  for (const n of path) engine.execCommand("SET_NODE_EXPAND", n, true);
  // On the engine's scheduler, so that waiting for the engine to settle covers these steps too.
  engine.scheduler.setTimeout(() => {
    engine.execCommand("EXPAND_ALL", uid);
    engine.scheduler.setTimeout(() => {
      const live = engine.renderer.findNodeByUid(uid);
      if (live) engine.renderer.moveNodeToCenter(live);
    }, 80);
  }, 50);
  setFocusMode(true);
  host.notify("선택한 가지만 보여 줍니다 · F4 로 모두 보기");
}

/** Distinct assignees and tag texts of the map (tags the properties panel made are left out). */
export function collectAssigneesAndTags(root: NodeRecord | null | undefined): {
  assignees: string[];
  tags: string[];
} {
  const assignees = new Set<string>();
  const tags = new Set<string>();
  const visit = (rec: NodeRecord) => {
    const who = rec.data.bmapWho;
    if (typeof who === "string" && who.trim()) assignees.add(who);
    for (const t of Array.isArray(rec.data.tag) ? rec.data.tag : []) {
      if (typeof t === "string") tags.add(t);
      else if (t && typeof t === "object" && !(t as { bmap?: boolean }).bmap) {
        const text = (t as { text?: unknown }).text;
        if (typeof text === "string") tags.add(text);
      }
    }
    rec.children?.forEach(visit);
  };
  if (root) visit(root);
  return { assignees: [...assignees], tags: [...tags] };
}

/** Asks for a picture file, scales it and puts it on every target node. */
export function insertImage(
  host: EditorHost,
  scale: (file: Blob) => Promise<{ url: string; width: number; height: number }>,
): void {
  const input = document.createElement("input");
  input.type = "file";
  input.accept = "image/*";
  input.addEventListener("change", async () => {
    const file = input.files?.[0];
    if (!file) return;
    try {
      const img = await scale(file);
      for (const n of targetNodes(host))
        host.engine!.execCommand("SET_NODE_IMAGE", n, {
          url: img.url,
          title: "",
          width: img.width,
          height: img.height,
        });
    } catch (error) {
      host.notify(`그림을 넣지 못했습니다: ${error instanceof Error ? error.message : String(error)}`);
    }
  });
  input.click();
}

/** With exactly one node selected, starts a relation line from it; the next click picks the target. */
export function startRelationLine(host: EditorHost): void {
  const engine = host.engine;
  if (!engine || selectedNodes(host).length !== 1) {
    host.notify("관계선을 시작할 주제를 하나 선택하세요");
    return;
  }
  (engine.associativeLine as AssociativeLine | undefined)?.createLineFromActiveNode();
  host.notify("연결할 주제를 클릭하세요 · Esc 로 취소");
}
