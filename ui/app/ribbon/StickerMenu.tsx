// The sticker drop-down: the sticker panel the mini toolbar shows; a pick sticks a sticker on the
// selection or takes it off, and the menu stays open for the next.
import { StickerPanel } from "../overlays/StickerPanel";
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
      staysOpen
      {...onTopics(s)}
    >
      <StickerPanel pick={onPick} className="rb-sticker-panel" />
    </RibbonMenu>
  );
}
