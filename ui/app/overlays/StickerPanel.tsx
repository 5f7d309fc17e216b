// The sticker picker: each group's label over a grid of its stickers. Picking a sticker a node already
// has takes it off again, which the hint under the groups says.
import { stickerGlyph, stickerGroups } from "../../editor/stickers/stickers";

/** One sticker's drawing, from the sticker table (nothing for an unknown key). */
export function StickerGlyph({ stickerKey, size = 18 }: { stickerKey: string; size?: number }) {
  const g = stickerGlyph(stickerKey);
  if (!g) return null;
  return (
    <svg viewBox="0 0 20 20" width={size} height={size} aria-hidden="true" focusable="false">
      <path fill={g.color} d={g.path} />
    </svg>
  );
}

export function StickerPanel({ pick, className }: { pick: (key: string) => void; className?: string }) {
  return (
    <div className={["sticker-panel", className ?? ""].filter(Boolean).join(" ")} data-testid="sticker-panel">
      {stickerGroups.map((group) => (
        <section key={group.name} className="sticker-group">
          <h4>{group.name}</h4>
          <div className="sticker-grid">
            {group.items.map((s) => (
              <button
                key={s.key}
                type="button"
                className="sticker-btn"
                title={s.label}
                aria-label={s.label}
                data-sticker={s.key}
                onClick={() => pick(s.key)}
              >
                <StickerGlyph stickerKey={s.key} />
              </button>
            ))}
          </div>
        </section>
      ))}
      <p className="sticker-hint">한 번 더 누르면 빠집니다</p>
    </div>
  );
}
