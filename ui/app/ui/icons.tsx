// The interface names its icons by key; each key stands for one glyph of the icon set.
import {
  Check,
  ChevronDown,
  ChevronUp,
  CircleCheck,
  Command,
  Copy,
  Download,
  Eye,
  EyeOff,
  Funnel,
  History,
  Info,
  Keyboard,
  Link,
  ListTree,
  Map as MapGlyph,
  Minus,
  Plug,
  RefreshCw,
  Scan,
  Search,
  Settings,
  Sparkles,
  Square,
  Trash2,
  Unplug,
  X,
  ZoomIn,
  ZoomOut,
  type LucideIcon,
} from "lucide-react";

export const ICONS = {
  check: Check,
  chevronDown: ChevronDown,
  chevronUp: ChevronUp,
  close: X,
  command: Command,
  copy: Copy,
  download: Download,
  eye: Eye,
  eyeOff: EyeOff,
  filter: Funnel,
  fit: Scan,
  history: History,
  info: Info,
  keyboard: Keyboard,
  link: Link,
  map: MapGlyph,
  maximize: Square,
  minimize: Minus,
  plug: Plug,
  restore: Copy,
  search: Search,
  settings: Settings,
  sparkle: Sparkles,
  sync: RefreshCw,
  tick: CircleCheck,
  trash: Trash2,
  unplug: Unplug,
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
