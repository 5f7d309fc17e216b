// A card's thumbnail: the shapes of its layout family in the colours of its map theme.
import { memo } from "react";
import type { TemplateRecord } from "./builtinTemplates";
import { PREVIEW_HEIGHT, PREVIEW_WIDTH, previewShapes } from "./previewShapes";

export const TemplatePreview = memo(function TemplatePreview({ template }: { template: TemplateRecord }) {
  return (
    <svg
      className="tpl-preview"
      viewBox={`0 0 ${PREVIEW_WIDTH} ${PREVIEW_HEIGHT}`}
      width={PREVIEW_WIDTH}
      height={PREVIEW_HEIGHT}
      aria-hidden="true"
      focusable="false"
    >
      {previewShapes(template).map((s, i) =>
        s.kind === "rect" ? (
          <rect
            key={i}
            data-role={s.role}
            x={s.x}
            y={s.y}
            width={s.w}
            height={s.h}
            rx={s.r}
            fill={s.fill}
            stroke={s.stroke}
            strokeWidth={s.stroke ? 1 : undefined}
          />
        ) : (
          <path key={i} d={s.d} fill="none" stroke={s.stroke} strokeWidth={s.width} strokeLinecap="round" />
        ),
      )}
    </svg>
  );
});
