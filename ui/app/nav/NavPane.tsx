// The navigation pane: the map list with favourites, recent maps, folders and search in full mode,
// or the 56 px rail of buttons and map tiles in compact mode.
import { useEffect, useMemo, useState, useSyncExternalStore, type MouseEvent, type ReactNode } from "react";
import type { MapSummary } from "../../bridge";
import type { Keymap } from "../actions/keys";
import { keysOf, labelWithKeys } from "../actions/keys";
import { useFrameLayout } from "../frame/AppFrame";
import { isObject, settings } from "../settings/settings";
import { useSettings } from "../settings/useSettings";
import { host } from "../startup";
import { useHostState } from "../useHostState";
import { Icon } from "../ui/icons";
import { showToast } from "../ui/toast";
import { MapRow } from "./MapRow";
import { NavSection } from "./NavSection";
import {
  createFolder,
  fromList,
  MOVE_FAILED,
  moveMapsToFolder,
  renameFolder,
  togglePinned,
} from "./navPrefs";
import {
  buildSections,
  foldersOf,
  isSectionOpen,
  mapFoldersOf,
  pinnedOf,
  railInitial,
  railMaps,
  tileColor,
  type DropRole,
  type Folder,
} from "./navRules";
import { navState, useNavState } from "./navState";

export interface NavPaneProps {
  keymap: Keymap | null;
  /** "새 맵": the template dialog once it exists, else a blank map. */
  onNewMap: () => void;
  onOpenTrash: () => void;
  onOpenSettings?: () => void;
  onImport?: () => void;
  onOpenAi?: () => void;
  onOpenPalette?: () => void;
  /** The agent-connection indicator of the foot bar and the rail. */
  agentIndicator?: ReactNode;
  /** A row's menu, with the section of the row. */
  onMapMenu?: (e: MouseEvent, map: MapSummary, section: string) => void;
  onFolderMenu?: (e: MouseEvent, folder: Folder) => void;
  onNavMenu?: (e: MouseEvent) => void;
}

function NavButton({
  icon,
  label,
  onClick,
  className,
}: {
  icon: Parameters<typeof Icon>[0]["name"];
  label: string;
  onClick?: () => void;
  className?: string;
}) {
  return (
    <button
      type="button"
      className={"icon-btn" + (className ? " " + className : "")}
      title={label}
      aria-label={label}
      disabled={!onClick}
      onClick={onClick}
    >
      <Icon name={icon} size={20} />
    </button>
  );
}

const modeListeners = new Set<() => void>();

/** The pane's mode and its switch, for the shortcut and the menus that live outside the frame. */
export const navControl: {
  toggle: (() => void) | null;
  mode: "full" | "compact";
  subscribe(listener: () => void): () => void;
} = {
  toggle: null,
  mode: "full",
  subscribe(listener) {
    modeListeners.add(listener);
    return () => modeListeners.delete(listener);
  },
};

/** The pane's mode as the frame last showed it. */
export function useNavMode(): "full" | "compact" {
  return useSyncExternalStore(navControl.subscribe, () => navControl.mode);
}

export function NavPane(props: NavPaneProps) {
  const { nav, setNav } = useFrameLayout();
  useEffect(() => {
    const toggle = () => setNav(nav === "compact" ? "full" : "compact");
    navControl.toggle = toggle;
    if (navControl.mode !== nav) {
      navControl.mode = nav;
      for (const l of [...modeListeners]) l();
    }
    return () => {
      if (navControl.toggle === toggle) navControl.toggle = null;
    };
  }, [nav, setNav]);
  return nav === "compact" ? (
    <NavRail {...props} expand={() => setNav("full")} />
  ) : (
    <FullPane {...props} collapse={() => setNav("compact")} />
  );
}

/** Opens a dropped map's folder section, accepting only ids that are in the map list. */
export function acceptDroppedMap(id: string, maps: MapSummary[]): boolean {
  return !!id && maps.some((m) => m.id === id);
}

function FullPane(p: NavPaneProps & { collapse: () => void }) {
  const mapList = useHostState((d) => d.mapList);
  const recentIds = useHostState((d) => d.recentIds);
  const openMapId = useHostState((d) => d.openMap?.id ?? null);
  const s = useSettings();
  const [query, setQuery] = useState("");
  const { open, renamingFolder, renamingMap } = useNavState();
  const pinned = pinnedOf(s);
  const pinnedSet = useMemo(() => new Set(pinned), [pinned.join("\n")]);
  const folders = foldersOf(isObject(s.prefs) ? s.prefs : {});
  const sections = buildSections({
    maps: mapList,
    pinned,
    recent: recentIds,
    folders,
    mapFolders: mapFoldersOf(s.prefs),
    query,
  });

  // The one section whose row of the map being renamed holds the rename field.
  const renamingIn =
    renamingMap &&
    (renamingMap.section ?? sections.find((sec) => sec.rows.some((m) => m.id === renamingMap.id))?.key);

  const onDropMap = (id: string, drop: Exclude<DropRole, null>) => {
    if (!acceptDroppedMap(id, host.snapshot.mapList)) return;
    const folder = drop === "unfile" ? null : drop;
    fromList(
      moveMapsToFolder(settings, [id], folder?.id ?? null).then(() =>
        showToast(folder ? "'" + folder.name + "' 폴더로 옮겼습니다" : "폴더에서 뺐습니다"),
      ),
      MOVE_FAILED,
    );
  };

  const newMapKeys = keysOf("newMap", p.keymap);
  return (
    <div className="nav nav-full">
      <div className="nav-head" data-drag-region="">
        <NavButton
          icon="navClose"
          label={labelWithKeys("탐색 창 접기", "nav", p.keymap)}
          onClick={p.collapse}
        />
        <button
          type="button"
          className="btn primary nav-new"
          title={"새 맵 · 빈 맵 " + newMapKeys + " · 템플릿 " + keysOf("templates", p.keymap)}
          onClick={p.onNewMap}
        >
          <Icon name="add" size={16} />새 맵<span className="nav-new-keys">{newMapKeys}</span>
        </button>
        <NavButton
          icon="folderAdd"
          label="새 폴더 · 맵을 끌어다 넣어 정리"
          onClick={() => fromList(createFolder(settings))}
        />
      </div>
      <div className="nav-search">
        <input
          type="search"
          placeholder="맵 검색 (초성 가능)"
          spellCheck={false}
          value={query}
          onChange={(e) => setQuery(e.target.value)}
        />
        {query ? (
          <button type="button" className="link-btn nav-search-clear" onClick={() => setQuery("")}>
            지우기
          </button>
        ) : (
          <Icon name="search" size={16} className="nav-search-icon" />
        )}
      </div>
      <div
        className="nav-scroll"
        onContextMenu={(e) => {
          if (!p.onNavMenu || (e.target as Element).closest("input")) return;
          e.preventDefault();
          p.onNavMenu(e);
        }}
      >
        {sections.map((sec) => {
          const folder = sec.drop !== null && sec.drop !== "unfile" ? sec.drop : null;
          return (
            <NavSection
              key={sec.key}
              sectionKey={sec.key}
              title={sec.title}
              icon={sec.icon}
              count={sec.rows.length}
              empty={sec.empty}
              drop={sec.drop}
              open={isSectionOpen(open, sec.key)}
              onToggle={() => navState.toggle(sec.key)}
              onDropMap={onDropMap}
              renaming={!!folder && renamingFolder === folder.id}
              onStartRename={() => folder && navState.startRenamingFolder(folder.id)}
              onEndRename={(text) => {
                navState.endRenamingFolder();
                if (folder && text !== undefined) fromList(renameFolder(settings, folder.id, text));
              }}
              onFolderMenu={p.onFolderMenu}
            >
              {sec.rows.map((m) => (
                <MapRow
                  key={m.id}
                  map={m}
                  open={openMapId === m.id}
                  pinned={pinnedSet.has(m.id)}
                  renaming={renamingMap?.id === m.id && renamingIn === sec.key}
                  onOpen={() => void host.openMap(m.id)}
                  onTogglePinned={() => fromList(togglePinned(settings, m.id))}
                  onStartRename={() => navState.startRenamingMap(m.id, sec.key)}
                  onEndRename={(text) => {
                    navState.endRenamingMap();
                    if (text !== undefined) void host.renameMapById(m, text);
                  }}
                  onMenu={p.onMapMenu && ((e, map) => p.onMapMenu!(e, map, sec.key))}
                />
              ))}
            </NavSection>
          );
        })}
      </div>
      <div className="nav-foot">
        {p.agentIndicator}
        <span className="spacer" />
        <NavButton icon="import" label="가져오기 (Markdown·XMind·텍스트)" onClick={p.onImport} />
        <NavButton icon="trash" label="휴지통 (지운 맵 되살리기)" onClick={p.onOpenTrash} />
        <NavButton icon="settings" label="설정" onClick={p.onOpenSettings} />
      </div>
    </div>
  );
}

function NavRail(p: NavPaneProps & { expand: () => void }) {
  const mapList = useHostState((d) => d.mapList);
  const openMapId = useHostState((d) => d.openMap?.id ?? null);
  const s = useSettings();
  const maps = railMaps(mapList, pinnedOf(s));
  return (
    <div className="nav nav-rail">
      <div className="nav-head" data-drag-region="">
        <NavButton
          icon="navOpen"
          label={labelWithKeys("탐색 창 펼치기", "nav", p.keymap)}
          onClick={p.expand}
        />
      </div>
      <NavButton icon="add" label="새 맵" className="rail-btn accent" onClick={p.onNewMap} />
      <NavButton
        icon="sparkle"
        label={labelWithKeys("AI로 만들기", "ai", p.keymap)}
        className="rail-btn"
        onClick={p.onOpenAi}
      />
      <NavButton
        icon="search"
        label={labelWithKeys("맵·명령 찾기", "palette", p.keymap)}
        className="rail-btn"
        onClick={p.onOpenPalette}
      />
      <div className="rail-sep" />
      {maps.map((m) => (
        <button
          type="button"
          key={m.id}
          className={"rail-map" + (openMapId === m.id ? " on" : "")}
          title={m.title}
          aria-label={m.title}
          data-map-id={m.id}
          onClick={() => void host.openMap(m.id)}
        >
          <span className="rail-tile" style={{ background: tileColor(m.title) }}>
            {railInitial(m.title)}
          </span>
        </button>
      ))}
      <span className="spacer" />
      {p.agentIndicator}
      <NavButton icon="settings" label="설정" className="rail-btn" onClick={p.onOpenSettings} />
    </div>
  );
}
