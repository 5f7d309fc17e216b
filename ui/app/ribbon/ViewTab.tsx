// The view tab: expanding, the node filter, the view of the map and the window's panes.
import { isFocusMode, runEngineCommand } from "../../editor/commandHelpers";
import { filterChoices } from "../../editor/filter/nodeFilter";
import type { NodeRecord } from "../../editor/engine";
import { applyNodeFilter, clearNodeFilter, useNodeFilter } from "../filter/filterState";
import { FlyoutItem, MenuSeparator } from "../ui/Menu";
import { action, hover, keysFor, onTopics, run } from "./bind";
import type { EditingSurfaces } from "./surfaces";
import { useHostState } from "../useHostState";
import { RibbonButton, RibbonGroup, RibbonMenu } from "./widgets";

export function FilterMenuItems({ s }: { s: EditingSurfaces }) {
  const active = useNodeFilter();
  // The choices list what the map holds (tags, people, dates), so they follow its changes.
  useHostState((d) => d.revision);
  const root = (s.ctx.engine?.getData() as NodeRecord | undefined) ?? null;
  return (
    <>
      {filterChoices(root, new Date()).map((e, i) =>
        e.kind === "heading" ? (
          <div key={`h${i}`} className="rb-menu-heading">
            {e.label}
          </div>
        ) : (
          <FlyoutItem
            key={`i${i}`}
            icon={e.icon}
            label={e.item}
            onSelect={() => applyNodeFilter(e.label, e.test)}
          />
        ),
      )}
      {active && (
        <>
          <MenuSeparator />
          <FlyoutItem icon="close" label="필터 끄기" onSelect={clearNodeFilter} />
        </>
      )}
    </>
  );
}

export function ViewTab({ s, outlineShown }: { s: EditingSurfaces; outlineShown: boolean }) {
  return (
    <>
      <RibbonGroup label="펼치기">
        <RibbonButton
          icon="expandAll"
          label="모두 펼치기"
          title={hover(s, "모두 펼치기", "levelAll")}
          {...run(s, "EXPAND_ALL")}
        />
        <RibbonButton icon="collapseAll" label="모두 접기" title="모두 접기" {...run(s, "UNEXPAND_ALL")} />
        <RibbonMenu id="level" icon="tree" label="단계별" {...onTopics(s)}>
          {[1, 2, 3, 4].map((level) => (
            <FlyoutItem
              key={level}
              label={`${level}단계까지 보기`}
              keys={level <= 3 ? keysFor(s, `level${level}`) : undefined}
              onSelect={() => runEngineCommand(s.ctx, "UNEXPAND_TO_LEVEL", level)}
            />
          ))}
        </RibbonMenu>
        <RibbonButton
          icon="focus"
          label="가지만 보기"
          title={hover(s, "선택한 가지만 보기", "focus")}
          pressed={isFocusMode()}
          {...action(s, "focus")}
        />
        <RibbonMenu
          id="filter"
          icon="filter"
          label="필터"
          title="조건에 맞는 주제만 또렷하게"
          {...onTopics(s)}
        >
          <FilterMenuItems s={s} />
        </RibbonMenu>
      </RibbonGroup>
      <RibbonGroup label="화면">
        <RibbonButton
          icon="zoomFit"
          label="화면 맞춤"
          title={hover(s, "화면에 맞추기", "fit")}
          {...action(s, "fit")}
        />
        <RibbonButton
          icon="zoomIn"
          label="확대"
          title={hover(s, "확대", "zoomIn")}
          {...action(s, "zoomIn")}
        />
        <RibbonButton
          icon="zoomOut"
          label="축소"
          title={hover(s, "축소", "zoomOut")}
          {...action(s, "zoomOut")}
        />
        <RibbonButton
          icon="tree"
          label={outlineShown ? "맵 보기" : "개요 보기"}
          title={hover(s, "개요 보기 ↔ 맵 보기", "outline")}
          pressed={outlineShown}
          {...action(s, "outline")}
        />
        <RibbonButton
          icon="present"
          label="발표"
          title={hover(s, "주제를 하나씩 보여 주는 발표 모드", "present")}
          {...action(s, "present")}
        />
      </RibbonGroup>
      <RibbonGroup label="창">
        <RibbonButton
          icon="panel"
          label="속성 패널"
          title={hover(s, "속성 패널", "panel")}
          pressed={s.propertiesShown ?? false}
          {...action(s, "panel")}
        />
        <RibbonButton
          icon="nav"
          label="탐색 창"
          title={hover(s, "탐색 창 접기·펼치기", "nav")}
          pressed={s.navMode === "full"}
          {...action(s, "nav")}
        />
      </RibbonGroup>
    </>
  );
}
