// The sticker drop-down: every sticker by group; a pick sticks it on the selection or takes it off,
// and the menu stays open for the next.
import { stickerGlyph, stickerGroups } from "../../editor/stickers/stickers";
import type { EditingSurfaces } from "./surfaces";
import { onTopics } from "./bind";
import { RibbonMenu } from "./widgets";

export function StickerMenu({ s, onPick }: { s: EditingSurfaces; onPick: (key: string) => void }) {
  return (
    <RibbonMenu
      id="sticker"
      icon="sticker"
      label="스티커"
      title="주제에 스티커 붙이기"
      wide
      staysOpen
      {...onTopics(s)}
    >
      {stickerGroups.map((g) => (
        <div key={g.name} className="rb-sticker-group">
          <div className="rb-menu-heading">{g.name}</div>
          <div className="rb-stickers">
            {g.items.map((item) => {
              const glyph = stickerGlyph(item.key);
              return (
                <button
                  key={item.key}
                  type="button"
                  className="rb-sticker"
                  title={item.label}
                  aria-label={item.label}
                  onClick={() => onPick(item.key)}
                >
                  <svg width="20" height="20" viewBox="0 0 20 20" aria-hidden="true">
                    <path d={glyph?.path} fill={glyph?.color ?? item.color} />
                  </svg>
                </button>
              );
            })}
          </div>
        </div>
      ))}
    </RibbonMenu>
  );
}
