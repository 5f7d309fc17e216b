// Dashed "가지 추가" placeholders around a map that has only its root, where its first branches will
// go in the current layout, with a hint under the root.
import type { EventName, MindMap } from "../../editor/engine";
import { useEngineRerender } from "../../editor/useEngineRerender";
import { Icon } from "../ui/icons";
import { drawnBox } from "./Minibar";
import { GHOST_H, GHOST_W, ghostHintPlace, ghostPositions } from "./placement";

const EVENTS: EventName[] = [
  "scale",
  "translate",
  "node_tree_render_end",
  "view_data_change",
  "before_show_text_edit",
  "hide_text_edit",
];

export function GhostButtons({
  engine,
  revision,
  layout,
  add,
}: {
  engine: MindMap | null;
  revision: number;
  layout: string;
  add: () => void;
}) {
  useEngineRerender(engine, EVENTS);
  const root = engine?.renderer.root;
  if (!engine || !root || engine.textEdit.isShowTextEdit()) return null;
  const box = drawnBox(root);
  if (!box) return null;
  const e = engine.el.getBoundingClientRect();
  const r = {
    left: box.left - e.left,
    right: box.right - e.left,
    top: box.top - e.top,
    bottom: box.bottom - e.top,
  };
  const hint = ghostHintPlace(layout, r);
  return (
    <div className="ghost-layer" data-revision={revision}>
      {ghostPositions(layout, r).map((p, i) => (
        <button
          key={i}
          type="button"
          className="ghost-btn"
          title="가지 추가 (Tab)"
          style={{ left: p.x, top: p.y, width: GHOST_W, height: GHOST_H }}
          onMouseDown={(ev) => {
            ev.stopPropagation();
            ev.preventDefault();
          }}
          onClick={add}
        >
          <Icon name="add" size={16} /> 가지 추가
        </button>
      ))}
      <div className="ghost-hint" style={{ left: hint.x, top: hint.y }}>
        중심 주제를 고르고 <kbd>Tab</kbd> 을 누르면 가지가 생겨요
      </div>
    </div>
  );
}
