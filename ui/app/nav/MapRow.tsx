// One map in the list: a coloured tile, the title, its size and age, and the favourite star. The row
// opens the map, F2 renames it, and it can be dragged onto a folder.
import { useEffect, useRef, type KeyboardEvent, type MouseEvent } from "react";
import type { MapSummary } from "../../bridge";
import { Icon } from "../ui/icons";
import { relativeTime, tileColor } from "./navRules";

/** The data type a dragged row carries its map id under. */
export const MAP_DRAG_TYPE = "application/x-bmap";

export const composing = (e: KeyboardEvent) => e.nativeEvent.isComposing || e.keyCode === 229;

export interface MapRowProps {
  map: MapSummary;
  open: boolean;
  pinned: boolean;
  renaming: boolean;
  onOpen: () => void;
  onTogglePinned: () => void;
  onStartRename: () => void;
  /** Ends renaming; with a text when it was typed and left, without one when cancelled. */
  onEndRename: (text?: string) => void;
  onMenu?: (e: MouseEvent, map: MapSummary) => void;
}

/** An input that holds a name, focused with its text selected; leaving it keeps, Escape cancels. */
export function RenameInput({ value, onEnd }: { value: string; onEnd: (text?: string) => void }) {
  const ref = useRef<HTMLInputElement>(null);
  const cancelled = useRef(false);
  useEffect(() => {
    ref.current?.focus();
    ref.current?.select();
  }, []);
  return (
    <input
      ref={ref}
      className="nav-rename"
      defaultValue={value}
      spellCheck={false}
      onClick={(e) => e.stopPropagation()}
      onDoubleClick={(e) => e.stopPropagation()}
      onKeyDown={(e) => {
        if (composing(e)) return;
        if (e.key === "Enter") {
          e.preventDefault();
          e.currentTarget.blur();
        } else if (e.key === "Escape") {
          e.preventDefault();
          e.stopPropagation();
          cancelled.current = true;
          onEnd();
        }
      }}
      onBlur={(e) => {
        if (!cancelled.current) onEnd(e.currentTarget.value);
      }}
    />
  );
}

export function MapRow(p: MapRowProps) {
  const { map } = p;
  const starLabel = p.pinned ? "즐겨찾기 해제" : "즐겨찾기";
  return (
    <div
      className={"map-row" + (p.open ? " on" : "")}
      role="button"
      tabIndex={0}
      title={map.title}
      aria-current={p.open ? "true" : undefined}
      data-map-id={map.id}
      data-map-row=""
      data-own-keys="F2"
      draggable={!p.renaming}
      onClick={() => {
        if (!p.renaming) p.onOpen();
      }}
      onKeyDown={(e) => {
        if (p.renaming || composing(e) || e.target !== e.currentTarget) return;
        if (e.key === "F2") {
          e.preventDefault();
          p.onStartRename();
        } else if (e.key === "Enter") {
          e.preventDefault();
          p.onOpen();
        }
      }}
      onContextMenu={(e) => {
        if (!p.onMenu) return;
        e.preventDefault();
        e.stopPropagation();
        p.onMenu(e, map);
      }}
      onDragStart={(e) => {
        e.dataTransfer.setData(MAP_DRAG_TYPE, map.id);
        e.dataTransfer.effectAllowed = "move";
      }}
    >
      <span className="map-tile" style={{ background: tileColor(map.title) }}>
        <Icon name="map" size={16} filled />
      </span>
      <span className="map-main">
        {p.renaming ? (
          <RenameInput value={map.title} onEnd={p.onEndRename} />
        ) : (
          <span className="map-title">{map.title}</span>
        )}
        <span className="map-meta">
          주제 {map.nodeCount}개 · {relativeTime(map.updatedAt)}
        </span>
      </span>
      <button
        type="button"
        className={"icon-btn map-star" + (p.pinned ? " on" : "")}
        title={starLabel}
        aria-label={starLabel}
        aria-pressed={p.pinned}
        onClick={(e) => {
          e.stopPropagation();
          p.onTogglePinned();
        }}
      >
        <Icon name="star" size={16} filled={p.pinned} />
      </button>
    </div>
  );
}
