// Glyphs of the mini toolbar, the ghost buttons and the side panel, kept apart from the frame's own.
import {
  Baseline,
  Bold,
  ChevronDown,
  ChevronRight,
  Ellipsis,
  Eraser,
  Flag,
  PaintBucket,
  PanelRight,
  Plus,
  Sticker,
  StickyNote,
  type LucideIcon,
} from "lucide-react";

export const PANEL_ICONS = {
  add: Plus,
  bold: Bold,
  chevronDown: ChevronDown,
  chevronRight: ChevronRight,
  eraser: Eraser,
  fill: PaintBucket,
  flag: Flag,
  more: Ellipsis,
  note: StickyNote,
  panel: PanelRight,
  sticker: Sticker,
  textColor: Baseline,
} satisfies Record<string, LucideIcon>;
