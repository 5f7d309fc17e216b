// The command palette: one search field over the application's commands and the maps. A row runs
// after the palette has closed, so the action finds no palette in its way.
import { useEffect, useMemo, useRef, useState } from "react";
import type { MapSummary } from "../../bridge";
import { Icon } from "../ui/icons";
import { useDialogBox } from "../ui/useDialogBox";
import { filterPalette, type PaletteEntry } from "./paletteCommands";

export interface PaletteProps {
  /** The map list, newest first. */
  maps: readonly MapSummary[];
  commands: readonly PaletteEntry[];
  onClose: () => void;
  onOpenMap: (id: string) => void;
}

export function Palette({ maps, commands, onClose, onOpenMap }: PaletteProps) {
  const [query, setQuery] = useState("");
  const [selected, setSelected] = useState(0);
  const rows = useMemo(
    () => filterPalette(query, commands, maps, onOpenMap),
    [query, commands, maps, onOpenMap],
  );
  const list = useRef<HTMLDivElement>(null);
  const box = useDialogBox("명령 찾기");

  useEffect(() => {
    list.current?.querySelector(".palette-row.on")?.scrollIntoView({ block: "nearest" });
  }, [selected]);

  const runRow = (index: number) => {
    const row = rows[index];
    if (!row) return;
    onClose();
    setTimeout(row.run, 0);
  };

  const onKeyDown = (e: React.KeyboardEvent<HTMLInputElement>) => {
    if (e.nativeEvent.isComposing || e.keyCode === 229) return;
    if (e.key === "ArrowDown") setSelected((s) => Math.min(s + 1, Math.max(rows.length - 1, 0)));
    else if (e.key === "ArrowUp") setSelected((s) => Math.max(s - 1, 0));
    else if (e.key === "Enter") runRow(selected);
    else if (e.key === "Escape") onClose();
    else return;
    e.preventDefault();
    e.stopPropagation();
  };

  return (
    <div
      className="modal-backdrop top"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) onClose();
      }}
    >
      <div className="palette" {...box}>
        <div className="palette-input">
          <Icon name="search" size={18} />
          <input
            autoFocus
            value={query}
            placeholder="명령이나 맵 이름 · 초성 검색 (ㅅㅁ → 새 맵)"
            onChange={(e) => {
              setQuery(e.target.value);
              setSelected(0);
            }}
            onKeyDown={onKeyDown}
          />
          <kbd>Esc</kbd>
        </div>
        <div className="palette-list" ref={list} role="listbox">
          {rows.length === 0 && <div className="palette-row empty">결과가 없어요</div>}
          {rows.map((row, i) => (
            <div
              key={`${row.kind}:${row.label}:${i}`}
              role="option"
              aria-selected={i === selected}
              className={i === selected ? "palette-row on" : "palette-row"}
              onMouseMove={() => setSelected(i)}
              onMouseDown={(e) => {
                e.preventDefault();
                runRow(i);
              }}
            >
              <Icon name={row.kind === "map" ? "map" : "command"} size={16} />
              <span className="palette-label">{row.label}</span>
              {row.hint && <kbd>{row.hint}</kbd>}
            </div>
          ))}
        </div>
      </div>
    </div>
  );
}
