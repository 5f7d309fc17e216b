// The right-click menus: one for each place in the window, drawn at the pointer and kept inside it.
import {
  copyNodeStyle,
  editSelected,
  focusBranch,
  pasteNodeStyle,
  runEngineCommand,
  selectedNodes,
  targetNodes,
} from "../../editor/commandHelpers";
import { getKeyTipState, setKeyTipState } from "../actions/keyTips";
import { action, clipboard, keysFor, run, surface } from "../ribbon/bind";
import { asItem } from "../ribbon/InsertTab";
import { ribbon } from "../ribbon/ribbonState";
import type { EditingSurfaces } from "../ribbon/surfaces";
import { FlyoutItem, MenuSeparator, PopupMenu } from "../ui/Menu";
import { useHostState } from "../useHostState";
import { contextMenu, useContextMenu, type ContextMenuRecord } from "./contextMenuState";

export interface ContextMenuProps {
  s: EditingSurfaces;
  hasMap: boolean;
  outlineShown: boolean;
  ribbonExpanded: boolean;
}

const item = (b: { disabled: boolean; onClick: () => void }) => asItem(b);

function NodeMenu({ s }: ContextMenuProps) {
  useHostState((d) => d.selectionCount === 1);
  const one = selectedNodes(s.ctx).length === 1;
  return (
    <>
      <FlyoutItem
        icon="child"
        label="하위 주제 추가"
        keys={keysFor(s, "child")}
        {...item(run(s, "INSERT_CHILD_NODE"))}
      />
      <FlyoutItem
        icon="sibling"
        label="같은 단계 주제 추가"
        keys={keysFor(s, "sibling")}
        {...item(run(s, "INSERT_NODE"))}
      />
      <FlyoutItem
        icon="parent"
        label="상위 주제 추가"
        keys={keysFor(s, "parent")}
        {...item(run(s, "INSERT_PARENT_NODE"))}
      />
      <MenuSeparator />
      <FlyoutItem icon="edit" label="편집" keys={keysFor(s, "edit")} onSelect={() => editSelected(s.ctx)} />
      <FlyoutItem icon="note" label="메모·속성" keys={keysFor(s, "note")} {...item(action(s, "note"))} />
      <FlyoutItem
        icon="sparkle"
        label="AI로 넓히기"
        ai
        disabled={!s.nodeAi || !one}
        onSelect={() => s.nodeAi?.("expand")}
      />
      <FlyoutItem
        icon="focus"
        label="이 가지만 보기"
        keys={keysFor(s, "focus")}
        onSelect={() => focusBranch(s.ctx)}
      />
      <MenuSeparator />
      <FlyoutItem icon="cut" label="잘라내기" keys={keysFor(s, "cut")} {...item(run(s, "CUT_NODE"))} />
      <FlyoutItem icon="copy" label="복사" keys={keysFor(s, "copy")} {...item(clipboard(s, "copy"))} />
      <FlyoutItem icon="paste" label="붙여넣기" keys={keysFor(s, "paste")} {...item(clipboard(s, "paste"))} />
      <FlyoutItem
        icon="style"
        label="서식 복사"
        keys={keysFor(s, "copyStyle")}
        onSelect={() => copyNodeStyle(s.ctx)}
      />
      <FlyoutItem
        icon="paste"
        label="서식 붙여넣기"
        keys={keysFor(s, "pasteStyle")}
        onSelect={() => pasteNodeStyle(s.ctx)}
      />
      <MenuSeparator />
      <FlyoutItem icon="expand" label="하위 모두 펼치기" {...item(run(s, "EXPAND_ALL"))} />
      <FlyoutItem
        icon="trash"
        label="이 주제만 삭제"
        keys={keysFor(s, "deleteOnly")}
        {...item(run(s, "REMOVE_CURRENT_NODE"))}
      />
      <FlyoutItem
        icon="trash"
        label="삭제"
        danger
        keys={keysFor(s, "delete")}
        {...item(run(s, "REMOVE_NODE"))}
      />
    </>
  );
}

function CanvasMenu({ s, outlineShown }: ContextMenuProps) {
  const engine = s.ctx.engine;
  const addToRoot = () => {
    const r = engine?.renderer;
    if (!r?.root) return;
    r.clearActiveNodeList();
    r.addNodeToActiveList(r.root);
    r.emitNodeActiveEvent(r.root);
    runEngineCommand(s.ctx, "INSERT_CHILD_NODE");
  };
  const exportAs = (f: "png" | "html") => surface(s.exportMap && (() => s.exportMap!(f)));
  const chat = s.ctx.toggleChatPanel;
  return (
    <>
      <FlyoutItem icon="undo" label="실행 취소" keys={keysFor(s, "undo")} {...item(run(s, "BACK"))} />
      <FlyoutItem icon="redo" label="다시 실행" keys={keysFor(s, "redo")} {...item(run(s, "FORWARD"))} />
      <MenuSeparator />
      <FlyoutItem icon="child" label="중심 주제에 가지 추가" disabled={!engine} onSelect={addToRoot} />
      <FlyoutItem
        icon="paste"
        label="붙여넣기"
        keys={keysFor(s, "paste")}
        disabled={!engine}
        onSelect={() => {
          if (engine && targetNodes(s.ctx).length) void engine.renderer.paste();
        }}
      />
      <FlyoutItem icon="select" label="모든 주제 선택" keys="Ctrl+A" {...item(run(s, "SELECT_ALL"))} />
      <MenuSeparator />
      <FlyoutItem
        icon="expand"
        label="모두 펼치기"
        keys={keysFor(s, "levelAll")}
        {...item(run(s, "EXPAND_ALL"))}
      />
      <FlyoutItem icon="collapse" label="모두 접기" {...item(run(s, "UNEXPAND_ALL"))} />
      <FlyoutItem icon="fit" label="화면에 맞추기" keys={keysFor(s, "fit")} {...item(action(s, "fit"))} />
      <FlyoutItem
        icon="tree"
        label={outlineShown ? "맵 보기" : "개요 보기"}
        keys={keysFor(s, "outline")}
        {...item(action(s, "outline"))}
      />
      <MenuSeparator />
      <FlyoutItem
        icon="layout"
        label="레이아웃 바꾸기…"
        onSelect={() => ribbon.showMenu("format", "layout")}
      />
      <FlyoutItem icon="theme" label="테마 바꾸기…" onSelect={() => ribbon.showMenu("format", "theme")} />
      <MenuSeparator />
      <FlyoutItem icon="image" label="그림(PNG)으로 내보내기" {...item(exportAs("png"))} />
      <FlyoutItem icon="globe" label="HTML 한 파일로 공유" {...item(exportAs("html"))} />
      <FlyoutItem icon="print" label="인쇄" keys={keysFor(s, "print")} {...item(action(s, "print"))} />
      <MenuSeparator />
      <FlyoutItem icon="sparkle" label="AI로 다시 정리…" ai {...item(surface(s.ctx.openAiDialog))} />
      <FlyoutItem
        icon="chat"
        label="이 맵에 대해 AI와 대화"
        ai
        {...item(surface(chat && (() => chat(true))))}
      />
    </>
  );
}

function RibbonContextMenu({ s, hasMap, ribbonExpanded }: ContextMenuProps) {
  const settings = s.openSettings;
  return (
    <>
      <FlyoutItem
        icon="collapse"
        label={ribbonExpanded ? "리본 접기 (탭 이름만)" : "리본 펼치기"}
        keys={keysFor(s, "ribbon")}
        onSelect={() => ribbon.toggleExpanded()}
      />
      <FlyoutItem
        icon="search"
        label="명령 찾기"
        keys={keysFor(s, "palette")}
        {...item(action(s, "palette"))}
      />
      <FlyoutItem
        icon="keyboard"
        label="키 팁 보기 (Alt 를 눌러도 돼요)"
        keys="Alt"
        onSelect={() => {
          if (getKeyTipState() === 0) setKeyTipState(1, document.getElementById("root"));
        }}
      />
      <MenuSeparator />
      <FlyoutItem
        icon="nav"
        label={s.navMode === "compact" ? "탐색 창 펼치기" : "탐색 창 접기"}
        keys={keysFor(s, "nav")}
        {...item(action(s, "nav"))}
      />
      {hasMap && (
        <FlyoutItem icon="panel" label="속성 패널" keys={keysFor(s, "panel")} {...item(action(s, "panel"))} />
      )}
      <FlyoutItem icon="chat" label="AI 대화" ai keys={keysFor(s, "chat")} {...item(action(s, "chat"))} />
      <MenuSeparator />
      <FlyoutItem
        icon="keyboard"
        label="단축키 모아 보기"
        keys={keysFor(s, "help")}
        {...item(action(s, "help"))}
      />
      <FlyoutItem
        icon="settings"
        label="단축키 바꾸기…"
        {...item(surface(settings && (() => settings("keys"))))}
      />
      <FlyoutItem icon="settings" label="설정" {...item(surface(settings && (() => settings())))} />
    </>
  );
}

function StatusMenu({ s, outlineShown }: ContextMenuProps) {
  return (
    <>
      <FlyoutItem icon="zoomFit" label="화면에 맞추기" keys={keysFor(s, "fit")} {...item(action(s, "fit"))} />
      <FlyoutItem
        icon="search"
        label="100%로 보기"
        disabled={!s.ctx.engine}
        onSelect={() => s.ctx.engine?.view.setScale(1)}
      />
      <FlyoutItem
        icon="focus"
        label="선택한 주제로 이동"
        keys={keysFor(s, "toSelection")}
        {...item(action(s, "toSelection"))}
      />
      <MenuSeparator />
      <FlyoutItem
        icon="tree"
        label={outlineShown ? "맵 보기" : "개요 보기"}
        keys={keysFor(s, "outline")}
        {...item(action(s, "outline"))}
      />
      <FlyoutItem
        icon="layout"
        label="레이아웃 바꾸기…"
        onSelect={() => ribbon.showMenu("format", "layout")}
      />
      <FlyoutItem
        icon="present"
        label="발표 모드"
        keys={keysFor(s, "present")}
        {...item(action(s, "present"))}
      />
      <MenuSeparator />
      <FlyoutItem icon="history" label="버전 기록" {...item(surface(s.openVersions))} />
    </>
  );
}

function NavMenu({ s }: ContextMenuProps) {
  const list = s.list;
  return (
    <>
      <FlyoutItem
        icon="docAdd"
        label="빈 맵 만들기"
        keys={keysFor(s, "newMap")}
        {...item(action(s, "newMap"))}
      />
      <FlyoutItem
        icon="template"
        label="템플릿으로 만들기…"
        keys={keysFor(s, "templates")}
        {...item(action(s, "templates"))}
      />
      <FlyoutItem
        icon="sparkle"
        label="AI로 맵 만들기…"
        ai
        keys={keysFor(s, "ai")}
        {...item(action(s, "ai"))}
      />
      <FlyoutItem icon="import" label="파일 가져오기…" {...item(surface(s.importFile))} />
      <MenuSeparator />
      <FlyoutItem icon="folderAdd" label="새 폴더" {...item(surface(list && (() => list.createFolder())))} />
      <FlyoutItem
        icon="expandAll"
        label="목록 모두 펼치기"
        {...item(surface(list && (() => list.setAllSectionsOpen(true))))}
      />
      <FlyoutItem
        icon="collapseAll"
        label="목록 모두 접기"
        {...item(surface(list && (() => list.setAllSectionsOpen(false))))}
      />
      <FlyoutItem
        icon="search"
        label="맵·명령 찾기"
        keys={keysFor(s, "palette")}
        {...item(action(s, "palette"))}
      />
      <MenuSeparator />
      <FlyoutItem icon="folder" label="문서 폴더 열기" {...item(surface(s.openDocumentsFolder))} />
      <FlyoutItem icon="delete" label="휴지통 (지운 맵 되살리기)" {...item(surface(s.openTrash))} />
      <FlyoutItem
        icon="nav"
        label="탐색 창 접기"
        keys={keysFor(s, "nav")}
        disabled={!s.ctx.toggleNavMode || s.navMode === "compact"}
        onSelect={() => s.ctx.toggleNavMode?.()}
      />
    </>
  );
}

function MapMenu({ s, record }: ContextMenuProps & { record: ContextMenuRecord }) {
  const list = s.list;
  const map = record.map;
  if (!list || !map) return null;
  const pinned = list.isPinned(map.id);
  const filed = list.folderOf(map.id);
  return (
    <>
      <FlyoutItem icon="map" label="열기" onSelect={() => list.openMap(map)} />
      <FlyoutItem
        icon="edit"
        label="이름 바꾸기"
        keys="F2"
        onSelect={() => list.startRename(map, record.section ?? null)}
      />
      <FlyoutItem icon="copy" label="사본 만들기" onSelect={() => list.duplicateMap(map)} />
      <FlyoutItem
        icon={pinned ? "starFilled" : "star"}
        label={pinned ? "즐겨찾기 해제" : "즐겨찾기에 추가"}
        onSelect={() => list.togglePinned(map)}
      />
      <MenuSeparator />
      <FlyoutItem icon="link" label="맵 링크 복사" onSelect={() => list.copyMapLink(map)} />
      <FlyoutItem icon="folder" label="파일 위치 열기" onSelect={() => list.revealMapFile(map)} />
      <MenuSeparator />
      <div className="rb-menu-heading">폴더로 이동</div>
      {list.folders().map((f) => (
        <FlyoutItem
          key={f.id}
          icon="folder"
          label={f.id === filed ? `${f.name}  ✓` : f.name}
          onSelect={() => list.moveMapsToFolder([map], f.id)}
        />
      ))}
      <FlyoutItem
        icon="folderAdd"
        label="새 폴더 만들어 넣기"
        onSelect={() => list.moveMapsToFolder([map], list.createFolder())}
      />
      {filed && (
        <FlyoutItem icon="close" label="폴더에서 빼기" onSelect={() => list.moveMapsToFolder([map], null)} />
      )}
      <MenuSeparator />
      <FlyoutItem icon="trash" label="휴지통으로 이동" danger onSelect={() => list.deleteMap(map)} />
    </>
  );
}

function FolderMenu({ s, record }: ContextMenuProps & { record: ContextMenuRecord }) {
  const list = s.list;
  if (!list) return null;
  return (
    <>
      <FlyoutItem icon="docAdd" label="이 폴더에 새 맵" onSelect={() => list.newMapInFolder(record.folder)} />
      <FlyoutItem icon="edit" label="이름 바꾸기" onSelect={() => list.startFolderRename(record.folder)} />
      <FlyoutItem icon="folderAdd" label="새 폴더" onSelect={() => list.createFolder()} />
      <MenuSeparator />
      <FlyoutItem
        icon="trash"
        label="폴더 지우기 (맵은 그대로)"
        danger
        onSelect={() => list.deleteFolder(record.folder)}
      />
    </>
  );
}

/** The open context menu, if any. */
export function ContextMenus(props: ContextMenuProps) {
  const record = useContextMenu();
  if (!record) return null;
  const body = {
    node: <NodeMenu {...props} />,
    canvas: <CanvasMenu {...props} />,
    ribbon: <RibbonContextMenu {...props} />,
    status: <StatusMenu {...props} />,
    nav: <NavMenu {...props} />,
    map: <MapMenu {...props} record={record} />,
    folder: <FolderMenu {...props} record={record} />,
  }[record.kind];
  return (
    <PopupMenu
      key={`${record.kind}:${record.x}:${record.y}`}
      x={record.x}
      y={record.y}
      onClose={contextMenu.close}
    >
      <div data-context-menu={record.kind}>{body}</div>
    </PopupMenu>
  );
}
