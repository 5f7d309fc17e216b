// The format tab: the map's layout, theme, line style and font; text styles; colours and shapes.
import { setStyleOnTargets, targetNodes } from "../../editor/commandHelpers";
import {
  findMapTheme,
  fontChoices,
  layoutChoices,
  lineStyles,
  mapThemes,
} from "../../editor/themes/mapThemes";
import { FlyoutItem } from "../ui/Menu";
import { action, hover, onSelection, onTopics } from "./bind";
import { LayoutIcon, ShapeIcon, SHAPES, ThemePreview } from "./previews";
import { ribbon } from "./ribbonState";
import { host } from "../startup";
import { useHostState } from "../useHostState";
import type { EditingSurfaces } from "./surfaces";
import { RibbonButton, RibbonGroup, RibbonMenu, Swatches } from "./widgets";

export function FormatTab({ s }: { s: EditingSurfaces }) {
  const layout = useHostState((d) => d.layout);
  const current = useHostState((d) => d.themeChoice);
  const layoutLabel = layoutChoices.find((c) => c.value === layout)?.label ?? "레이아웃";
  const line = current.line ?? "curve";
  return (
    <>
      <RibbonGroup label="맵">
        <RibbonMenu id="layout" icon="layout" label={layoutLabel} wide>
          <div className="rb-grid">
            {layoutChoices.map((c) => (
              <button
                key={c.value}
                type="button"
                className={`rb-tile${c.value === layout ? " on" : ""}`}
                aria-pressed={c.value === layout}
                onClick={() => {
                  ribbon.closeMenu();
                  host.applyLayoutChoice(c.value);
                }}
              >
                <LayoutIcon layout={c.value} />
                <span>{c.label}</span>
              </button>
            ))}
          </div>
        </RibbonMenu>
        <RibbonMenu id="theme" icon="theme" label={findMapTheme(current.id).name} wide staysOpen>
          <div className="rb-themes">
            {mapThemes.map((t) => (
              <button
                key={t.id}
                type="button"
                className={`rb-theme${t.id === current.id ? " on" : ""}`}
                aria-pressed={t.id === current.id}
                onClick={() => host.changeMapTheme({ ...current, id: t.id })}
              >
                <ThemePreview palette={t.palette} />
                <span className="rb-theme-name">{t.name}</span>
                <span className="rb-theme-desc">{t.desc}</span>
              </button>
            ))}
          </div>
        </RibbonMenu>
        <RibbonMenu id="line" icon="line" label="선">
          {lineStyles.map((l) => (
            <FlyoutItem
              key={l.value}
              label={l.label}
              keys={l.value === line ? "✓" : undefined}
              onSelect={() => host.changeMapTheme({ ...current, line: l.value })}
            />
          ))}
        </RibbonMenu>
        <RibbonMenu id="font" icon="text" label="글꼴">
          {fontChoices.map((f) => (
            <FlyoutItem
              key={f.value}
              label={f.label}
              labelFont={f.value}
              keys={f.value === current.font ? "✓" : undefined}
              onSelect={() => host.changeMapTheme({ ...current, font: f.value })}
            />
          ))}
        </RibbonMenu>
      </RibbonGroup>
      <RibbonGroup label="글자">
        <RibbonButton icon="bold" label="굵게" title={hover(s, "굵게", "bold")} {...action(s, "bold")} />
        <RibbonButton
          icon="italic"
          label="기울임"
          title={hover(s, "기울임", "italic")}
          {...action(s, "italic")}
        />
        <RibbonButton
          icon="underline"
          label="밑줄"
          title={hover(s, "밑줄", "underline")}
          {...action(s, "underline")}
        />
        <RibbonButton
          icon="fontUp"
          label="크게"
          title={hover(s, "글자 크게", "fontUp")}
          {...action(s, "fontUp")}
        />
        <RibbonButton
          icon="fontDown"
          label="작게"
          title={hover(s, "글자 작게", "fontDown")}
          {...action(s, "fontDown")}
        />
        <RibbonMenu id="textColor" icon="textColor" label="글자 색" title="글자 색" {...onTopics(s)}>
          <Swatches pick={(c) => setStyleOnTargets(s.ctx, "color", c)} />
        </RibbonMenu>
      </RibbonGroup>
      <RibbonGroup label="모양">
        <RibbonMenu id="fill" icon="fill" label="채우기" title="채우기 색" {...onTopics(s)}>
          <Swatches allowNone pick={(c) => setStyleOnTargets(s.ctx, "fillColor", c)} />
        </RibbonMenu>
        <RibbonMenu id="shape" icon="shape" label="모양" {...onTopics(s)}>
          {SHAPES.map((sh) => (
            <FlyoutItem
              key={sh.shape}
              glyph={<ShapeIcon shape={sh.shape} />}
              label={sh.label}
              onSelect={() => {
                for (const n of targetNodes(s.ctx)) s.ctx.engine!.execCommand("SET_NODE_SHAPE", n, sh.shape);
              }}
            />
          ))}
        </RibbonMenu>
        <RibbonButton
          icon="paste"
          label="서식 붙이기"
          title={hover(s, "서식 붙여넣기", "pasteStyle")}
          {...action(s, "pasteStyle")}
        />
        <RibbonButton
          icon="eraser"
          label="서식 지우기"
          title="선택한 주제의 서식 지우기"
          {...onSelection(s, "REMOVE_CUSTOM_STYLES")}
        />
      </RibbonGroup>
    </>
  );
}
