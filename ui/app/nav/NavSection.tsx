// One collapsible section of the map list. A folder's section (and the unfiled one) takes dropped
// rows; a folder's header renames it on a double click.
import { useState, type MouseEvent, type ReactNode } from "react";
import { Icon, type IconKey } from "../ui/icons";
import { MAP_DRAG_TYPE, RenameInput } from "./MapRow";
import type { DropRole, Folder, SectionIcon } from "./navRules";

const ICON_OF: Record<SectionIcon, IconKey> = {
  star: "star",
  history: "history",
  search: "search",
  folder: "folder",
  library: "library",
};

export interface NavSectionProps {
  sectionKey: string;
  title: string;
  icon: SectionIcon;
  count: number;
  empty: string;
  drop: DropRole;
  open: boolean;
  onToggle: () => void;
  /** Called with the dropped map id. */
  onDropMap: (id: string, drop: Exclude<DropRole, null>) => void;
  renaming?: boolean;
  onStartRename?: () => void;
  onEndRename?: (text?: string) => void;
  onFolderMenu?: (e: MouseEvent, folder: Folder) => void;
  children: ReactNode;
}

const carriesMap = (e: React.DragEvent) => Array.from(e.dataTransfer.types).includes(MAP_DRAG_TYPE);

export function NavSection(p: NavSectionProps) {
  const [over, setOver] = useState(false);
  const folder = p.drop !== null && p.drop !== "unfile" ? p.drop : null;
  const dropProps =
    p.drop === null
      ? {}
      : {
          onDragOver: (e: React.DragEvent) => {
            if (!carriesMap(e)) return;
            e.preventDefault();
            e.dataTransfer.dropEffect = "move";
            setOver(true);
          },
          onDragLeave: (e: React.DragEvent) => {
            if (!e.currentTarget.contains(e.relatedTarget as Node | null)) setOver(false);
          },
          onDrop: (e: React.DragEvent) => {
            setOver(false);
            if (!carriesMap(e)) return;
            e.preventDefault();
            p.onDropMap(e.dataTransfer.getData(MAP_DRAG_TYPE), p.drop as Exclude<DropRole, null>);
          },
        };
  return (
    <section
      className={"nav-section" + (over ? " drop-over" : "")}
      data-section={p.sectionKey}
      {...dropProps}
    >
      {p.renaming ? (
        <div className="nav-section-head">
          <Icon name="folder" size={16} />
          <RenameInput value={p.title} onEnd={(t) => p.onEndRename?.(t)} />
        </div>
      ) : (
        <button
          type="button"
          className="nav-section-head"
          aria-expanded={p.open}
          title={folder ? "두 번 누르면 이름 바꾸기 · 맵을 끌어다 놓으면 이 폴더로" : undefined}
          onClick={p.onToggle}
          onDoubleClick={folder ? () => p.onStartRename?.() : undefined}
          onContextMenu={
            folder && p.onFolderMenu
              ? (e) => {
                  e.preventDefault();
                  e.stopPropagation();
                  p.onFolderMenu!(e, folder);
                }
              : undefined
          }
        >
          <Icon name="chevron" size={16} className={"nav-chevron" + (p.open ? " open" : "")} />
          <Icon name={ICON_OF[p.icon]} size={16} />
          <span className="nav-section-title">{p.title}</span>
          <span className="nav-section-count">{p.count}</span>
        </button>
      )}
      {p.open && (p.count ? p.children : <div className="nav-empty">{p.empty}</div>)}
    </section>
  );
}
