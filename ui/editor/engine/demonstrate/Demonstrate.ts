// Shows the map as a presentation: one node, or one node with its children, at a time, fitted to
// the container, with everything around it dimmed by a highlight's wide shadow.
import type { MindMap } from "../facade/MindMap";
import type { MindMapNode } from "../node/MindMapNode";
import { generalizationList, walk } from "../utils/tree";
import type { NodeRecord, ViewData } from "../utils/types";

declare module "../facade/events" {
  interface EngineEvents {
    demonstrate_jump: [index: number, total: number];
    exit_demonstrate: [];
  }
}

export interface DemonstrateStep {
  type: "node" | "children";
  uid: string;
}

/** Parent before children: each node, its summaries, then (with two children or more) its children. */
export function buildSteps(root: NodeRecord | null): DemonstrateStep[] {
  const steps: DemonstrateStep[] = [];
  if (!root) return steps;
  walk(
    root,
    null,
    (rec) => {
      const uid = rec.data.uid;
      if (!uid) return;
      steps.push({ type: "node", uid });
      for (const g of generalizationList(rec.data)) if (g.uid) steps.push({ type: "node", uid: g.uid });
      if ((rec.children?.length ?? 0) > 1) steps.push({ type: "children", uid });
    },
    null,
  );
  return steps;
}

/** Every record's `expand` flag by uid. */
function expandFlags(root: NodeRecord): Map<string, boolean | undefined> {
  const flags = new Map<string, boolean | undefined>();
  walk(root, null, (rec) => void (rec.data.uid && flags.set(rec.data.uid, rec.data.expand)), null);
  return flags;
}

/** The expansion of `expandFlags` put back, by uid; nodes it does not know keep theirs. */
function putBackExpansion(root: NodeRecord, flags: Map<string, boolean | undefined>): void {
  walk(
    root,
    null,
    (rec) => {
      const uid = rec.data.uid;
      if (!uid || !flags.has(uid)) return;
      const before = flags.get(uid);
      if (before === undefined) delete rec.data.expand;
      else rec.data.expand = before;
    },
    null,
  );
}

const defaults = {
  boxShadowColor: "rgba(0, 0, 0, 0.8)",
  borderRadius: "5px",
  transition: "all 0.3s ease-out",
  zIndex: 9999,
  padding: 20,
  margin: 50,
  openBlankMode: true,
};

interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

const union = (boxes: Box[]): Box => ({
  left: Math.min(...boxes.map((b) => b.left)),
  top: Math.min(...boxes.map((b) => b.top)),
  right: Math.max(...boxes.map((b) => b.right)),
  bottom: Math.max(...boxes.map((b) => b.bottom)),
});

const STYLE_KEY = "demonstrate";

export class Demonstrate {
  static instanceName = "demonstrate";
  isInDemonstrate = false;
  stepList: DemonstrateStep[] = [];
  currentStepIndex = 0;
  private mindMap: MindMap;
  private highlightEl: HTMLElement | null = null;
  private savedView: ViewData | null = null;
  /** The expansion to put back, by uid. */
  private savedExpand: Map<string, boolean | undefined> | null = null;
  private performanceWasOn = false;
  private starting = false;
  private revealed: HTMLElement[] = [];
  private hidden: HTMLElement[] = [];

  constructor({ mindMap }: { mindMap: MindMap }) {
    this.mindMap = mindMap;
    // A map switch or reload ends the presentation first, so its exit never reaches the new tree.
    mindMap.on("before_set_data", this.onBeforeSetData);
  }

  get config() {
    return { ...defaults, ...(this.mindMap.opt.demonstrateConfig ?? {}) };
  }

  /** Starts in full screen; when the page refuses full screen the presentation runs in the window. */
  enter(): void {
    if (this.isInDemonstrate || this.starting) return;
    this.starting = true;
    const el = this.mindMap.el;
    document.addEventListener("fullscreenchange", this.onFullscreenChange);
    if (document.fullscreenElement === el || !el.requestFullscreen) {
      void this.start();
      return;
    }
    el.requestFullscreen().then(
      () => void this.start(),
      () => void this.start(),
    );
  }

  private onFullscreenChange = () => {
    // Leaving full screen by the browser's own means ends the presentation too.
    if (this.isInDemonstrate && document.fullscreenElement !== this.mindMap.el) this.exit();
  };

  private onBeforeSetData = () => {
    if (this.isInDemonstrate || this.starting) this.exit();
  };

  private async start(): Promise<void> {
    if (!this.starting) {
      // Ended while full screen was still being granted: leave it again.
      if (document.fullscreenElement === this.mindMap.el) void document.exitFullscreen().catch(() => {});
      return;
    }
    this.starting = false;
    const mm = this.mindMap;
    const tree = mm.renderer.renderTree;
    if (!tree) return;
    this.isInDemonstrate = true;
    mm.demonstrating = true;
    this.performanceWasOn = !!mm.opt.openPerformance;
    if (this.performanceWasOn) mm.opt.openPerformance = false;
    const cfg = this.config;
    mm.appendCss(
      STYLE_KEY,
      `.bm-presenting { pointer-events: none; }
       .bm-presenting a, .bm-presenting .mm-node-note { pointer-events: all; }` +
        (cfg.openBlankMode ? ` .bm-presenting u { visibility: hidden; }` : ""),
    );
    mm.el.classList.add("bm-presenting");
    this.savedView = mm.view.getTransformData();
    this.savedExpand = expandFlags(tree);
    mm.command.pause();
    mm.keyCommand.pause();
    const hl = document.createElement("div");
    hl.className = "bm-demonstrate-highlight";
    Object.assign(hl.style, {
      position: "absolute",
      boxShadow: `0 0 0 5000px ${cfg.boxShadowColor}`,
      borderRadius: cfg.borderRadius,
      transition: cfg.transition,
      zIndex: String(cfg.zIndex + 1),
      pointerEvents: "none",
    });
    if (getComputedStyle(mm.el).position === "static") mm.el.style.position = "relative";
    mm.el.appendChild(hl);
    this.highlightEl = hl;
    this.stepList = buildSteps(tree);
    mm.execCommand("UNEXPAND_ALL", false);
    await mm.whenSettled();
    if (!this.isInDemonstrate) return;
    window.addEventListener("keydown", this.onKeydown);
    this.jump(0);
  }

  private onKeydown = (e: KeyboardEvent) => {
    if (!this.isInDemonstrate) return;
    if (e.key === "ArrowLeft") this.prev();
    else if (e.key === "ArrowRight") this.next();
    else if (e.key === "Escape") this.exit();
    else if (e.key === "Enter") this.revealNext();
    else return;
    e.preventDefault();
    e.stopPropagation();
  };

  prev(): void {
    if (this.currentStepIndex > 0) this.jump(this.currentStepIndex - 1);
  }

  next(): void {
    if (this.currentStepIndex < this.stepList.length - 1) this.jump(this.currentStepIndex + 1);
  }

  jump(index: number): void {
    if (!this.isInDemonstrate || index < 0 || index >= this.stepList.length) return;
    for (const u of this.revealed) u.style.visibility = "";
    this.revealed = [];
    this.hidden = [];
    this.currentStepIndex = index;
    this.mindMap.emit("demonstrate_jump", index, this.stepList.length);
    const step = this.stepList[index];
    const r = this.mindMap.renderer;
    const node = r.findNodeByUid(step.uid);
    if (!node) {
      r.expandToNodeUid(step.uid, () => {
        // A step whose node is gone (never drawn even when opened) is skipped over quietly.
        if (r.findNodeByUid(step.uid) && this.currentStepIndex === index) this.jump(index);
      });
      return;
    }
    if (step.type === "node") {
      this.show([node]);
      if (this.config.openBlankMode)
        this.hidden = [...(node.group?.node.querySelectorAll?.("u") ?? [])] as HTMLElement[];
      return;
    }
    const showChildren = () => {
      for (const child of node.nodeData.children ?? []) {
        if ((child.children?.length ?? 0) > 0) child.data.expand = false;
      }
      this.mindMap.render(() => {
        if (!this.isInDemonstrate || this.currentStepIndex !== index) return;
        const live = r.findNodeByUid(step.uid);
        if (live) this.show([live, ...live.children]);
      });
    };
    if (node.getData("expand") === false) {
      node.nodeData.data.expand = true;
      this.mindMap.render(showChildren);
    } else showChildren();
  }

  /** Fits the view to the nodes' box and puts the highlight over it. */
  private show(nodes: MindMapNode[]): void {
    const mm = this.mindMap;
    const { padding, margin } = this.config;
    const screenBox = () => {
      const el = mm.el.getBoundingClientRect();
      const b = union(nodes.map((n) => n.getRect()));
      return new DOMRect(b.left + el.left, b.top + el.top, b.right - b.left, b.bottom - b.top);
    };
    mm.view.fit(screenBox, true, padding + margin);
    const b = union(nodes.map((n) => n.getRect()));
    if (!this.highlightEl) return;
    Object.assign(this.highlightEl.style, {
      left: `${b.left - padding}px`,
      top: `${b.top - padding}px`,
      width: `${b.right - b.left + padding * 2}px`,
      height: `${b.bottom - b.top + padding * 2}px`,
    });
  }

  private revealNext(): void {
    const u = this.hidden.shift();
    if (!u) return;
    u.style.visibility = "visible";
    this.revealed.push(u);
  }

  /** A copy made while presenting is saved as the map: its expansion is the map's, not the steps'. */
  intoMapCopy(copy: NodeRecord): void {
    // Held only while a presentation runs.
    if (this.savedExpand) putBackExpansion(copy, this.savedExpand);
  }

  exit(): void {
    const mm = this.mindMap;
    this.starting = false;
    document.removeEventListener("fullscreenchange", this.onFullscreenChange);
    window.removeEventListener("keydown", this.onKeydown);
    if (document.fullscreenElement === mm.el) void document.exitFullscreen?.().catch(() => {});
    if (!this.isInDemonstrate) return;
    this.isInDemonstrate = false;
    mm.demonstrating = false;
    const tree = mm.renderer.renderTree;
    // Only the expansion goes back, by uid: every other change made meanwhile stays. A map switch
    // ends the presentation before the new tree arrives, so this is always the same map.
    if (tree && this.savedExpand) putBackExpansion(tree, this.savedExpand);
    const view = this.savedView;
    this.savedExpand = null;
    this.savedView = null;
    this.stepList = [];
    this.currentStepIndex = 0;
    this.highlightEl?.remove();
    this.highlightEl = null;
    mm.el.classList.remove("bm-presenting");
    mm.removeAppendCss(STYLE_KEY);
    mm.command.recovery();
    mm.keyCommand.recovery();
    if (this.performanceWasOn) mm.opt.openPerformance = true;
    if (tree) {
      mm.render(() => {
        if (view) mm.view.setViewData(view);
      });
      // A change made during the presentation was not recorded while history was paused.
      mm.command.addHistory();
    }
    mm.emit("exit_demonstrate");
  }

  beforePluginRemove(): void {
    this.exit();
    this.mindMap.off("before_set_data", this.onBeforeSetData);
  }

  beforePluginDestroy(): void {
    this.beforePluginRemove();
  }
}
