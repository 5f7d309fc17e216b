// The ribbon: its tabs (in the title bar), the command strip of the chosen tab, and the document
// controls beside the window buttons.
import { forwardRef, useEffect, useRef, type MouseEvent } from "react";
import type { MindMap, Search } from "../../editor/engine";
import { useKeyTipState } from "../actions/keyTips";
import { isTextField } from "../frame/blockBrowserKeys";
import { FindBox, type MapSearch } from "../find/FindBox";
import { Icon } from "../ui/icons";
import { AiTab } from "./AiTab";
import { hover, surface } from "./bind";
import { FileTab } from "./FileTab";
import { FormatTab } from "./FormatTab";
import { useHostState } from "../useHostState";
import { HomeTab } from "./HomeTab";
import { InsertTab } from "./InsertTab";
import { NO_MAP_TABS, ribbon, RIBBON_TABS, useRibbonState } from "./ribbonState";
import { ScrollMore } from "./ScrollMore";
import type { EditingSurfaces } from "./surfaces";
import { ViewTab } from "./ViewTab";

export function RibbonTabs({
  s,
  hasMap,
  onContextMenu,
}: {
  s: EditingSurfaces;
  hasMap: boolean;
  onContextMenu: (e: MouseEvent) => void;
}) {
  const { tab, expanded } = useRibbonState();
  const tips = useKeyTipState();
  // In a narrow window the tabs scroll sideways, with a button at the edge where more lie; the
  // chosen one is kept in view.
  const row = useRef<HTMLDivElement>(null);
  useEffect(() => {
    row.current?.querySelector(".rb-tab.on")?.scrollIntoView({ block: "nearest", inline: "nearest" });
  }, [tab]);
  return (
    <div className="rb-tabs-frame" data-keytip-tabs="">
      <div
        ref={row}
        className="rb-tabs"
        data-keytip-scroller=""
        role="tablist"
        onContextMenu={onContextMenu}
        onWheel={(e) => {
          if (e.deltaX === 0) e.currentTarget.scrollLeft += e.deltaY;
        }}
      >
        {RIBBON_TABS.map((t) => (
          <button
            key={t.id}
            type="button"
            role="tab"
            className={`rb-tab${t.id === tab ? " on" : ""}`}
            aria-selected={t.id === tab}
            disabled={!hasMap && !NO_MAP_TABS.has(t.id)}
            data-tab={t.id}
            data-tab-tip={tips === 1 ? t.tip : undefined}
            onClick={() => ribbon.pressTab(t.id)}
            onDoubleClick={() => ribbon.toggleExpanded()}
          >
            {t.label}
            {tips === 1 && (
              <span className="rb-tab-tip" aria-hidden="true">
                {t.tip}
              </span>
            )}
          </button>
        ))}
        <button
          type="button"
          className="icon-btn rb-collapse"
          title={hover(s, expanded ? "리본 접기" : "리본 펼치기", "ribbon")}
          aria-label={hover(s, expanded ? "리본 접기" : "리본 펼치기", "ribbon")}
          onClick={() => ribbon.toggleExpanded()}
        >
          <Icon name={expanded ? "chevronUp" : "chevronDown"} size={16} />
        </button>
      </div>
      <ScrollMore scroller={row} what="탭" />
    </div>
  );
}

export function RibbonStrip({
  s,
  hasMap,
  outlineShown,
  onContextMenu,
}: {
  s: EditingSurfaces;
  hasMap: boolean;
  outlineShown: boolean;
  onContextMenu: (e: MouseEvent) => void;
}) {
  const { tab, expanded, menu } = useRibbonState();
  const scroller = useRef<HTMLDivElement>(null);
  const groups = useRef<HTMLDivElement>(null);
  // A press outside the menus and their triggers closes the open drop-down.
  useEffect(() => {
    if (!menu) return;
    const onPress = (e: PointerEvent) => {
      const t = e.target as Element | null;
      if (!t?.closest?.(".flyout, [data-menu-trigger]")) ribbon.closeMenu();
    };
    window.addEventListener("pointerdown", onPress, true);
    return () => window.removeEventListener("pointerdown", onPress, true);
  }, [menu]);
  if (!expanded && !menu) return null;
  let content;
  if (hasMap) {
    content = {
      home: <HomeTab s={s} />,
      insert: <InsertTab s={s} />,
      format: <FormatTab s={s} />,
      view: <ViewTab s={s} outlineShown={outlineShown} />,
      ai: <AiTab s={s} hasMap />,
      file: <FileTab s={s} hasMap />,
    }[tab];
  } else if (tab === "ai") content = <AiTab s={s} hasMap={false} />;
  else if (tab === "file") content = <FileTab s={s} hasMap={false} />;
  else content = <div className="rb-hint">맵을 열거나 새로 만드세요</div>;
  return (
    <div
      className="rb-strip"
      data-keytip-panel=""
      data-shown-tab={tab}
      onContextMenu={(e) => {
        if (!isTextField(e.target)) onContextMenu(e);
      }}
    >
      <div
        ref={scroller}
        className="rb-scroll"
        data-keytip-scroller=""
        // In a narrow window the groups scroll sideways, and the wheel turns them (not over an open
        // drop-down, which scrolls itself).
        onWheel={(e) => {
          if (e.deltaX === 0 && !(e.target as Element).closest?.(".flyout"))
            e.currentTarget.scrollLeft += e.deltaY;
        }}
      >
        <div ref={groups} className="rb-groups">
          {content}
        </div>
      </div>
      <ScrollMore scroller={scroller} content={groups} what="명령" />
    </div>
  );
}

const SAVE_HINT = "문서 폴더에 자동 저장 · Ctrl+S 는 버전도 남김";

export interface DocControlsProps {
  s: EditingSurfaces;
  saveAgain: () => void;
  search: MapSearch | null;
}

export const DocControls = forwardRef<HTMLInputElement, DocControlsProps>(function DocControls(
  { s, saveAgain, search },
  findRef,
) {
  return (
    <div className="doc-controls">
      <SaveStateText saveAgain={saveAgain} />
      <FindBox ref={findRef} keymap={s.keymap} search={search} openReplace={() => s.ctx.openReplace?.()} />
      <button
        type="button"
        className={`icon-btn${s.chatShown ? " on" : ""}`}
        title={hover(s, "AI 대화", "chat")}
        aria-label={hover(s, "AI 대화", "chat")}
        aria-pressed={s.chatShown ?? false}
        {...surface(s.ctx.toggleChatPanel)}
      >
        <Icon name="chat" size={18} />
      </button>
      <button
        type="button"
        className={`icon-btn${s.propertiesShown ? " on" : ""}`}
        title={hover(s, "속성 패널", "panel")}
        aria-label={hover(s, "속성 패널", "panel")}
        aria-pressed={s.propertiesShown ?? false}
        {...surface(s.ctx.togglePropertiesPanel)}
      >
        <Icon name={s.propertiesShown ? "panelClose" : "panel"} size={18} />
      </button>
    </div>
  );
});

/** Every change arms a save: of the controls, only this text follows it. */
function SaveStateText({ saveAgain }: { saveAgain: () => void }) {
  const saveState = useHostState((d) => d.saveState);
  return (
    <span className={`save-state ${saveState}`} title={SAVE_HINT}>
      {saveState === "saved" && (
        <>
          <Icon name="check" size={14} /> 저장됨
        </>
      )}
      {saveState === "saving" && "저장 중…"}
      {saveState === "error" && (
        <button type="button" className="link-btn danger" onClick={saveAgain}>
          저장 실패 · 다시 시도
        </button>
      )}
    </span>
  );
}

/** The engine's search as the find box uses it. */
export function mapSearchOf(engine: MindMap | null): MapSearch | null {
  const search = engine ? ((engine as unknown as { search?: Search }).search ?? null) : null;
  if (!search) return null;
  return { findNext: (text) => search.search(text), end: () => search.endSearch() };
}
