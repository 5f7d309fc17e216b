// The insert tab: topics, connections, content and new maps from templates.
import { insertImage, toggleSticker } from "../../editor/commandHelpers";
import { downscaleImage } from "../../editor/downscaleImage";
import { FlyoutItem, MenuSeparator } from "../ui/Menu";
import { action, hover, keysFor, onSelection, onTopics, surface, topicCommandsRest } from "./bind";
import { StickerMenu } from "./StickerMenu";
import type { EditingSurfaces } from "./surfaces";
import { RibbonButton, RibbonGroup, RibbonMenu } from "./widgets";

export function InsertTab({ s }: { s: EditingSurfaces }) {
  const tpl = s.templates;
  return (
    <>
      <RibbonGroup label="주제">
        <RibbonButton
          icon="child"
          label="하위 주제"
          title={hover(s, "하위 주제", "child")}
          {...onSelection(s, "INSERT_CHILD_NODE")}
        />
        <RibbonButton
          icon="sibling"
          label="같은 단계"
          title={hover(s, "같은 단계", "sibling")}
          {...onSelection(s, "INSERT_NODE")}
        />
        <RibbonButton
          icon="parent"
          label="상위 주제"
          title={hover(s, "상위 주제", "parent")}
          {...onSelection(s, "INSERT_PARENT_NODE")}
        />
      </RibbonGroup>
      <RibbonGroup label="연결">
        <RibbonButton
          icon="summary"
          label="요약"
          title={hover(s, "선택한 주제들을 묶는 요약", "summary")}
          {...onSelection(s, "ADD_GENERALIZATION")}
        />
        <RibbonButton
          icon="relation"
          label="관계선"
          title={hover(s, "두 주제를 잇는 관계선", "relation")}
          {...action(s, "relation")}
        />
      </RibbonGroup>
      <RibbonGroup label="내용">
        <RibbonButton icon="note" label="메모" title={hover(s, "메모", "note")} {...action(s, "note")} />
        <RibbonButton icon="link" label="링크" title={hover(s, "링크", "link")} {...action(s, "link")} />
        <RibbonButton
          icon="tag"
          label="태그"
          title="태그 (속성 패널)"
          disabled={!s.ctx.openPanelField || !!topicCommandsRest(s)}
          disabledReason={topicCommandsRest(s) ?? undefined}
          onClick={() => s.ctx.openPanelField?.("tag")}
        />
        <RibbonButton
          icon="image"
          label="그림"
          title="주제에 그림 넣기 (Ctrl+V 로 붙여 넣어도 됨)"
          {...onTopics(s)}
          onClick={() => insertImage(s.ctx, downscaleImage)}
        />
        <StickerMenu s={s} onPick={(key) => toggleSticker(s.ctx, key)} />
      </RibbonGroup>
      <RibbonGroup label="새 맵">
        <RibbonMenu id="tpl" icon="template" label="템플릿" disabled={!tpl && !s.ctx.openTemplates}>
          {tpl?.withOutline.slice(0, 8).map((t) => (
            <FlyoutItem
              key={t.id}
              icon="docAdd"
              label={t.name}
              hint={t.description}
              onSelect={() => tpl.newMapFrom(t.id)}
            />
          ))}
          {tpl && <MenuSeparator />}
          <FlyoutItem
            icon="template"
            label={tpl ? `모든 템플릿 (${tpl.all}개)…` : "모든 템플릿…"}
            keys={keysFor(s, "templates")}
            {...asItem(surface(s.ctx.openTemplates))}
          />
        </RibbonMenu>
      </RibbonGroup>
    </>
  );
}

/** A bound action as a menu item's props. */
export const asItem = (b: { disabled: boolean; onClick: () => void }) => ({
  disabled: b.disabled,
  onSelect: b.onClick,
});
