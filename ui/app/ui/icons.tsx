// The interface names its icons by key; each key stands for one glyph of the icon set.
import {
  Check,
  CircleCheck,
  Copy,
  Funnel,
  History,
  Import,
  Info,
  Keyboard,
  LayoutTemplate,
  ListTree,
  Minus,
  Network,
  Plus,
  RefreshCw,
  Scan,
  Search,
  Sparkles,
  Square,
  Trash2,
  X,
  ZoomIn,
  ZoomOut,
  type LucideIcon,
} from "lucide-react";

export const ICONS = {
  check: Check,
  close: X,
  filter: Funnel,
  fit: Scan,
  history: History,
  import: Import,
  info: Info,
  keyboard: Keyboard,
  map: Network,
  maximize: Square,
  minimize: Minus,
  plus: Plus,
  restore: Copy,
  search: Search,
  sparkle: Sparkles,
  sync: RefreshCw,
  template: LayoutTemplate,
  tick: CircleCheck,
  trash: Trash2,
  tree: ListTree,
  zoomIn: ZoomIn,
  zoomOut: ZoomOut,
} satisfies Record<string, LucideIcon>;

export type IconKey = keyof typeof ICONS;

/** One icon, 20 px unless told otherwise (16 px in lists and menus). */
export function Icon({ name, size = 20, className }: { name: IconKey; size?: number; className?: string }) {
  const Glyph = ICONS[name];
  return <Glyph size={size} strokeWidth={1.5} className={className} aria-hidden="true" focusable="false" />;
}
