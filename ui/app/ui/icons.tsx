// The interface names its icons by key; each key stands for one glyph of the icon set.
import {
  Check,
  ChevronDown,
  ChevronLeft,
  ChevronUp,
  ChevronRight,
  CircleCheck,
  Command,
  Copy,
  Download,
  Eye,
  EyeOff,
  FileInput,
  Folder,
  FolderPlus,
  Funnel,
  History,
  Info,
  Keyboard,
  LayoutTemplate,
  Link,
  ListTree,
  Map as MapGlyph,
  Minus,
  Plug,
  Library,
  PanelLeftClose,
  PanelLeftOpen,
  Plus,
  RefreshCw,
  Scan,
  Search,
  Settings,
  Sparkles,
  Square,
  Star,
  Trash2,
  Unplug,
  X,
  ZoomIn,
  ZoomOut,
  type LucideIcon,
} from "lucide-react";
import { COMMAND_ICONS } from "./commandIcons";

export const ICONS = {
  ...COMMAND_ICONS,
  add: Plus,
  check: Check,
  chevronDown: ChevronDown,
  chevronUp: ChevronUp,
  chevron: ChevronRight,
  chevronLeft: ChevronLeft,
  close: X,
  command: Command,
  copy: Copy,
  download: Download,
  eye: Eye,
  eyeOff: EyeOff,
  filter: Funnel,
  folder: Folder,
  folderAdd: FolderPlus,
  fit: Scan,
  history: History,
  import: FileInput,
  info: Info,
  keyboard: Keyboard,
  link: Link,
  map: MapGlyph,
  maximize: Square,
  minimize: Minus,
  plug: Plug,
  library: Library,
  navClose: PanelLeftClose,
  navOpen: PanelLeftOpen,
  plus: Plus,
  restore: Copy,
  search: Search,
  settings: Settings,
  sparkle: Sparkles,
  star: Star,
  sync: RefreshCw,
  template: LayoutTemplate,
  tick: CircleCheck,
  trash: Trash2,
  unplug: Unplug,
  tree: ListTree,
  zoomIn: ZoomIn,
  zoomOut: ZoomOut,
} satisfies Record<string, LucideIcon>;

export type IconKey = keyof typeof ICONS;

/** One icon, 20 px unless told otherwise (16 px in lists and menus). */
export function Icon({
  name,
  size = 20,
  className,
  filled = false,
}: {
  name: IconKey;
  size?: number;
  className?: string;
  /** The filled form (a favourite's star, a map tile). */
  filled?: boolean;
}) {
  const Glyph = ICONS[name];
  return (
    <Glyph
      size={size}
      strokeWidth={1.5}
      fill={filled ? "currentColor" : "none"}
      className={className}
      aria-hidden="true"
      focusable="false"
    />
  );
}
