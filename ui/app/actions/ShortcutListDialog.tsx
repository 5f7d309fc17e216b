// The shortcut list (F1): every shortcut by group with its current keys, searchable by text, keys
// or the initial consonants of the Korean labels.
import { useMemo, useState } from "react";
import { Button } from "../ui/Button";
import { ModalShell } from "../ui/ModalShell";
import { allKeysOf, matchesSearch, type Keymap } from "./keys";
import { SHORTCUTS, type Shortcut, type ShortcutGroup } from "./shortcuts";

export interface ShortcutListDialogProps {
  keymap: Keymap | null | undefined;
  onClose: () => void;
  /** Opens the settings page at its keys section. */
  onEditKeys?: () => void;
}

/** Shortcuts matching a search, by group in the table's order of first appearance. */
export function groupShortcuts(
  query: string,
  keymap: Keymap | null | undefined,
): { group: ShortcutGroup; rows: { shortcut: Shortcut; keys: string[] }[] }[] {
  const groups: { group: ShortcutGroup; rows: { shortcut: Shortcut; keys: string[] }[] }[] = [];
  for (const s of SHORTCUTS) {
    const keys = allKeysOf(s, keymap);
    if (!matchesSearch(query, `${s.label} ${keys.join(" ")}`)) continue;
    let g = groups.find((x) => x.group === s.group);
    if (!g) groups.push((g = { group: s.group, rows: [] }));
    g.rows.push({ shortcut: s, keys });
  }
  return groups;
}

export function ShortcutListDialog({ keymap, onClose, onEditKeys }: ShortcutListDialogProps) {
  const [query, setQuery] = useState("");
  const groups = useMemo(() => groupShortcuts(query, keymap), [query, keymap]);
  return (
    <ModalShell title="단축키" icon="keyboard" wide onClose={onClose} className="shortcut-list">
      <div className="shortcut-search">
        <input
          type="search"
          autoFocus
          value={query}
          placeholder="기능이나 키로 찾기 (초성 가능)"
          onChange={(e) => setQuery(e.target.value)}
        />
        {onEditKeys && <Button onClick={onEditKeys}>단축키 바꾸기</Button>}
      </div>
      <div className="shortcut-groups">
        {groups.length === 0 && <p className="shortcut-empty">“{query}”에 맞는 단축키가 없습니다</p>}
        {groups.map((g) => (
          <section key={g.group}>
            <h3>{g.group}</h3>
            {g.rows.map(({ shortcut, keys }) => (
              <div className="shortcut-row" key={shortcut.id}>
                <span>{shortcut.label}</span>
                {keys.length > 0 && (
                  <span className="shortcut-keys">
                    {keys.map((k) => (
                      <kbd key={k}>{k}</kbd>
                    ))}
                  </span>
                )}
              </div>
            ))}
          </section>
        ))}
      </div>
    </ModalShell>
  );
}
