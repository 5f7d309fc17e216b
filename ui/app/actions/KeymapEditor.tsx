// The settings page's keys section: every shortcut with its keys; a press replaces them, "기본값"
// goes back to the default. Each change hands the whole new key map to the settings.
import { useMemo, useState } from "react";
import { allKeysOf, keyConflicts, keysOf, keyTextOf, matchesSearch, normalizeKeys } from "./keys";
import type { Keymap } from "./keys";
import { SHORTCUTS, type Shortcut } from "./shortcuts";

export interface KeymapEditorProps {
  keymap: Keymap | null | undefined;
  /** Stores the whole new key map in the settings. */
  onChange: (next: Keymap) => void;
}

export function KeymapEditor({ keymap, onChange }: KeymapEditorProps) {
  const [query, setQuery] = useState("");
  const [capturing, setCapturing] = useState<string | null>(null);
  const map = keymap ?? {};
  const conflicts = useMemo(() => keyConflicts(map), [map]);
  const found = (s: Shortcut) => matchesSearch(query, `${s.label} ${allKeysOf(s, map).join(" ")}`);

  const store = (id: string, keys: string | null) => {
    const next: Record<string, string> = { ...map };
    if (keys === null) delete next[id];
    else next[id] = keys;
    onChange(next);
  };

  return (
    <div className="keymap-editor">
      <p className="keymap-lead">
        키를 누르면 새 단축키를 받습니다. 엔진이 처리하는 기본 편집 키(Tab, Enter 등)는 바꿀 수 없어요.
      </p>
      <input type="search" value={query} placeholder="기능 찾기" onChange={(e) => setQuery(e.target.value)} />
      {conflicts.length > 0 && <p className="keymap-conflicts">겹치는 단축키: {conflicts.join(" / ")}</p>}
      <div className="keymap-rows">
        {SHORTCUTS.filter(found).map((s) => {
          const changed = Object.prototype.hasOwnProperty.call(map, s.id);
          return (
            <div className="keymap-row" key={s.id} data-shortcut={s.id}>
              <span className="keymap-label">
                {s.label} <small>{s.group}</small>
              </span>
              {s.engine ? (
                <kbd className="keymap-fixed">{allKeysOf(s, null).join(" · ")}</kbd>
              ) : capturing === s.id ? (
                <button
                  type="button"
                  className="keymap-capture"
                  data-key-capture=""
                  autoFocus
                  onBlur={() => setCapturing(null)}
                  onKeyDown={(e) => {
                    const native = e.nativeEvent;
                    if (native.isComposing || native.keyCode === 229) return;
                    // The press belongs to the capture: neither the dispatcher nor a dialog sees it.
                    e.preventDefault();
                    e.stopPropagation();
                    native.stopImmediatePropagation();
                    if (e.key === "Escape") {
                      setCapturing(null);
                      return;
                    }
                    const text = keyTextOf(native);
                    if (!text) return;
                    setCapturing(null);
                    store(s.id, normalizeKeys(text));
                  }}
                >
                  키를 누르세요 · Esc 취소
                </button>
              ) : (
                <>
                  <button
                    type="button"
                    className={changed ? "keymap-keys changed" : "keymap-keys"}
                    title="눌러서 바꾸기"
                    onClick={() => setCapturing(s.id)}
                  >
                    {keysOf(s.id, map) || "—"}
                  </button>
                  {changed && (
                    <button type="button" className="keymap-reset" onClick={() => store(s.id, null)}>
                      기본값
                    </button>
                  )}
                </>
              )}
            </div>
          );
        })}
      </div>
    </div>
  );
}
