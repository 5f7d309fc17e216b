// The mini toolbar: the most common edits, floating just above (or below) the selected nodes. It
// follows the engine's view, and hides while the pointer is busy, a text editor or presentation runs,
// or a menu or dialog is open.
import { useEffect, useLayoutEffect, useRef, useState, type ReactNode, type RefObject } from "react";
import { createPortal } from "react-dom";
import type { EventName, MindMap, MindMapNode } from "../../editor/engine";
import { isPresenting } from "../../editor/presentation";
import { useEngineRerender } from "../../editor/useEngineRerender";
import { keysOf, labelWithKeys, type Keymap } from "../actions/keys";
import { Icon, type IconKey } from "../ui/icons";
import { popupPlace, toolbarPlace, type Box } from "./placement";
import { StickerPanel } from "./StickerPanel";

export const TEXT_COLORS = [
  "#D64545",
  "#E8622C",
  "#E39B12",
  "#2E9E5B",
  "#159A9C",
  "#2F6FDE",
  "#7B55C7",
  "#D94C8A",
  "#3A3F48",
  "#6B7280",
];
export const FILL_COLORS = [
  "#FDE2E2",
  "#FFE8D6",
  "#FFF4D6",
  "#E3F4E8",
  "#DDF3F2",
  "#E2ECFD",
  "#ECE5FA",
  "#FBE3EE",
  "#FFFFFF",
  "transparent",
];

export type AiChoice = "expand" | "examples" | "questions" | "shorten" | "chat";
export const AI_CHOICES: { id: AiChoice; label: string }[] = [
  { id: "expand", label: "넓히기 · 하위 아이디어" },
  { id: "examples", label: "예시 추가" },
  { id: "questions", label: "질문 만들기" },
  { id: "shorten", label: "짧게 다듬은 후보" },
  { id: "chat", label: "AI 대화창에서 묻기" },
];

export interface MinibarActions {
  child(): void;
  bold(): void;
  color(color: string): void;
  fill(color: string): void;
  sticker(key: string): void;
  prio(level: number): void;
  note(): void;
  /** Absent until the AI actions exist; the AI button is then left out. */
  ai?(choice: AiChoice): void;
  /** Absent until the node menu exists; the more button is then left out. */
  more?(x: number, y: number): void;
}

export interface MinibarProps {
  engine: MindMap | null;
  /** The open map's id: a pop-up closes when another map opens. */
  mapId: string | null;
  revision: number;
  keymap: Keymap | null;
  aiBusy?: boolean;
  /** True while a context menu, a dialog or a ribbon menu is open. */
  hidden?: boolean;
  actions: MinibarActions;
}

type Popup = "color" | "fill" | "sticker" | "prio" | "ai";

const EVENTS: EventName[] = [
  "node_active",
  "scale",
  "translate",
  "node_tree_render_end",
  "view_data_change",
  "before_show_text_edit",
  "hide_text_edit",
  "node_dragging",
  "node_dragend",
  "mousedown",
  "mouseup",
];

/** The page box of a node's drawing, or null when it is not drawn. */
export function drawnBox(node: MindMapNode): Box | null {
  const el = node.group?.node as SVGGraphicsElement | undefined;
  if (!el || !el.isConnected) return null;
  const r = el.getBoundingClientRect();
  return r.width || r.height ? { left: r.left, top: r.top, right: r.right, bottom: r.bottom } : null;
}

/** Whether the pointer is pressed on the map or dragging a node. */
function usePointerBusy(engine: MindMap | null): boolean {
  const [busy, setBusy] = useState(false);
  useEffect(() => {
    if (!engine) return;
    const on = () => setBusy(true);
    const off = () => setBusy(false);
    engine.on("mousedown", on);
    engine.on("node_dragging", on);
    engine.on("mouseup", off);
    engine.on("node_dragend", off);
    return () => {
      engine.off("mousedown", on);
      engine.off("node_dragging", on);
      engine.off("mouseup", off);
      engine.off("node_dragend", off);
    };
  }, [engine]);
  return busy;
}

function ToolButton(props: {
  icon: IconKey;
  title: string;
  onPress: (el: HTMLButtonElement) => void;
  on?: boolean;
  disabled?: boolean;
  name: string;
}) {
  return (
    <button
      type="button"
      className={"mini-btn" + (props.on ? " on" : "")}
      title={props.title}
      aria-label={props.title}
      data-mini={props.name}
      disabled={props.disabled}
      onClick={(e) => props.onPress(e.currentTarget)}
    >
      <Icon name={props.icon} size={18} />
    </button>
  );
}

export function Minibar({ engine, mapId, revision, keymap, aiBusy, hidden, actions }: MinibarProps) {
  useEngineRerender(engine, EVENTS);
  const busy = usePointerBusy(engine);
  const bar = useRef<HTMLDivElement>(null);
  const [size, setSize] = useState({ width: 0, height: 0 });
  const [popup, setPopup] = useState<Popup | null>(null);

  const selected = engine ? [...engine.renderer.activeNodeList] : [];
  const firstUid = selected[0]?.uid ?? null;
  useEffect(() => setPopup(null), [firstUid, mapId]);
  useEffect(() => {
    if (!popup) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Escape" || e.isComposing) return;
      e.preventDefault();
      setPopup(null);
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, [popup]);

  const visible =
    !!engine &&
    !hidden &&
    !busy &&
    selected.length > 0 &&
    !engine.textEdit.isShowTextEdit() &&
    !isPresenting(engine);
  const boxes = visible ? selected.map(drawnBox) : [];
  const place = visible
    ? toolbarPlace(boxOf(engine.el.getBoundingClientRect()), boxes, size.width, size.height)
    : null;

  useLayoutEffect(() => {
    const width = bar.current?.offsetWidth ?? 0;
    const height = bar.current?.offsetHeight ?? 0;
    if (width && (width !== size.width || height !== size.height)) setSize({ width, height });
  });

  if (!place) return null;
  const single = selected.length === 1;
  const toggle = (p: Popup) => setPopup((now) => (now === p ? null : p));
  const prioKeys = keysOf("prio1", keymap);
  const pop = (content: ReactNode) => (
    <MiniPopup bar={bar} name={popup} nodes={unionOf(boxes)}>
      {content}
    </MiniPopup>
  );

  return (
    <div
      ref={bar}
      className={"minibar" + (place.below ? " below" : "")}
      style={{ left: place.x, top: place.y }}
      data-testid="minibar"
      data-revision={revision}
      onMouseDown={(e) => {
        // The map must not take this press as a click on the canvas (it would drop the selection).
        e.stopPropagation();
        if (!(e.target instanceof HTMLInputElement)) e.preventDefault();
      }}
    >
      {single && (
        <ToolButton
          name="child"
          icon="add"
          title={labelWithKeys("하위 주제", "child", keymap)}
          onPress={() => actions.child()}
        />
      )}
      <ToolButton
        name="bold"
        icon="bold"
        title={labelWithKeys("굵게", "bold", keymap)}
        onPress={() => actions.bold()}
      />
      <span className="mini-anchor">
        <ToolButton
          name="color"
          icon="textColor"
          title="글자 색"
          on={popup === "color"}
          onPress={() => toggle("color")}
        />
        {popup === "color" &&
          pop(
            <SwatchGrid
              colors={TEXT_COLORS}
              pick={(c) => {
                actions.color(c);
                setPopup(null);
              }}
            />,
          )}
      </span>
      <span className="mini-anchor">
        <ToolButton
          name="fill"
          icon="fill"
          title="채우기 색"
          on={popup === "fill"}
          onPress={() => toggle("fill")}
        />
        {popup === "fill" &&
          pop(
            <SwatchGrid
              colors={FILL_COLORS}
              pick={(c) => {
                actions.fill(c);
                setPopup(null);
              }}
            />,
          )}
      </span>
      <span className="mini-sep" />
      <span className="mini-anchor">
        <ToolButton
          name="sticker"
          icon="sticker"
          title="스티커"
          on={popup === "sticker"}
          onPress={() => toggle("sticker")}
        />
        {popup === "sticker" && pop(<StickerPanel pick={(key) => actions.sticker(key)} />)}
      </span>
      <span className="mini-anchor">
        <ToolButton
          name="prio"
          icon="flag"
          title={prioKeys ? `우선순위 (${prioKeys}…)` : "우선순위"}
          on={popup === "prio"}
          onPress={() => toggle("prio")}
        />
        {popup === "prio" &&
          pop(
            <div className="pick-row">
              {[1, 2, 3, 4, 5, 0].map((n) => (
                <button
                  key={n}
                  type="button"
                  className="pick-chip"
                  title={n ? `우선순위 ${n}` : "지우기"}
                  onClick={() => {
                    actions.prio(n);
                    setPopup(null);
                  }}
                >
                  {n || "✕"}
                </button>
              ))}
            </div>,
          )}
      </span>
      {single && (
        <ToolButton
          name="note"
          icon="note"
          title={labelWithKeys("메모", "note", keymap)}
          onPress={() => actions.note()}
        />
      )}
      {single && actions.ai && (
        <span className="mini-anchor">
          <ToolButton
            name="ai"
            icon="sparkle"
            title="AI"
            disabled={aiBusy}
            on={popup === "ai"}
            onPress={() => toggle("ai")}
          />
          {popup === "ai" &&
            pop(
              <div className="mini-menu" role="menu">
                {AI_CHOICES.map((c) => (
                  <button
                    key={c.id}
                    type="button"
                    role="menuitem"
                    onClick={() => {
                      setPopup(null);
                      actions.ai?.(c.id);
                    }}
                  >
                    {c.label}
                  </button>
                ))}
              </div>,
            )}
        </span>
      )}
      {actions.more && (
        <>
          <span className="mini-sep" />
          <ToolButton
            name="more"
            icon="more"
            title="더 보기"
            onPress={(el) => {
              const r = el.getBoundingClientRect();
              actions.more?.(r.left, r.bottom + 4);
            }}
          />
        </>
      )}
    </div>
  );
}

const boxOf = (r: DOMRect): Box => ({ left: r.left, top: r.top, right: r.right, bottom: r.bottom });

function unionOf(boxes: readonly (Box | null)[]): Box | null {
  const drawn = boxes.filter((b): b is Box => b !== null);
  if (!drawn.length) return null;
  return {
    left: Math.min(...drawn.map((b) => b.left)),
    top: Math.min(...drawn.map((b) => b.top)),
    right: Math.max(...drawn.map((b) => b.right)),
    bottom: Math.max(...drawn.map((b) => b.bottom)),
  };
}

/**
 * A toolbar pop-up, in a layer of its own above the stage and every bar, placed beside the nodes it
 * acts on rather than over them. It is placed again on every redraw of the toolbar, so it follows
 * the view; it stays hidden until it has been measured and placed once.
 */
function MiniPopup(props: {
  bar: RefObject<HTMLDivElement | null>;
  name: string | null;
  nodes: Box | null;
  children: ReactNode;
}) {
  const ref = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const el = ref.current;
    const bar = props.bar.current;
    const button = bar?.querySelector(`[data-mini="${props.name}"]`);
    if (!el || !bar || !button || !props.nodes) return;
    const size = { width: el.offsetWidth, height: el.offsetHeight };
    const win = { width: window.innerWidth, height: window.innerHeight };
    const at = popupPlace(
      boxOf(button.getBoundingClientRect()),
      boxOf(bar.getBoundingClientRect()),
      props.nodes,
      size,
      win,
    );
    el.style.left = `${at.left}px`;
    el.style.top = `${at.top}px`;
    el.style.visibility = "visible";
  });
  return createPortal(
    // Presses inside stay with the toolbar (React carries them up the tree), away from the map.
    <div ref={ref} className="mini-popup" data-testid="mini-popup" style={{ visibility: "hidden" }}>
      {props.children}
    </div>,
    document.body,
  );
}

/** A pop-up's colour swatches; "transparent" is the "no fill" swatch. */
function SwatchGrid({ colors, pick }: { colors: readonly string[]; pick: (color: string) => void }) {
  return (
    <div className="swatch-grid">
      {colors.map((c) => {
        const none = c === "transparent";
        return (
          <button
            key={c}
            type="button"
            className={"swatch" + (none ? " none" : "")}
            title={none ? "채우기 없음" : c}
            style={none ? undefined : { background: c }}
            onClick={() => pick(c)}
          >
            {none ? "∅" : null}
          </button>
        );
      })}
    </div>
  );
}
