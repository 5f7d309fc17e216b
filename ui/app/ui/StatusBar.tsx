// The bar at the bottom of the window: messages and the selection on the left; the update notice,
// the filter and branch-focus chips, the node count, the layout, the outline toggle and the zoom
// controls of the open map on the right.
import { memo, useEffect, useState, type MouseEvent, type ReactNode } from "react";
import { Icon } from "./icons";
import { IconButton } from "./Button";
import {
  DEFAULT_STATUS_KEYS,
  nodeCountText,
  selectionOf,
  sliderValue,
  statusLeft,
  withKeys,
  zoomPercent,
  ZOOM_MAX,
  ZOOM_MIN,
  ZOOM_STEP,
  type Selection,
} from "./statusText";
import { MessageText } from "./MessageLines";
import { useToasts } from "./toast";
import type { ZoomControl } from "./zoom";

/** What the status bar shows of the open map; absent when no map is open. */
export interface StatusMap {
  nodeCount: number;
  /** The current layout's label, or null when the layout has none. */
  layoutLabel: string | null;
  zoom: ZoomControl;
  onLayoutClick?: () => void;
  outline?: { shown: boolean; toggle: () => void };
  /** The active node filter, when one is on. */
  filter?: { label: string; clear: () => void } | null;
  /** Only the selected branch is shown. */
  branchFocus?: { clear: () => void } | null;
}

export interface StatusBarProps {
  map: StatusMap | null;
  selection?: Selection;
  updateNotice?: ReactNode;
  shortcutOf?: (id: string) => string | undefined;
  onContextMenu?: (e: MouseEvent) => void;
}

const defaultShortcut = (id: string) => DEFAULT_STATUS_KEYS[id];

// Its own subscription follows the scale; a change of the map's counts leaves it as it is.
const Zoom = memo(function Zoom({
  zoom,
  shortcutOf,
}: {
  zoom: ZoomControl;
  shortcutOf: (id: string) => string | undefined;
}) {
  const [percent, setPercent] = useState(() => zoomPercent(zoom.scale()));
  useEffect(() => {
    setPercent(zoomPercent(zoom.scale()));
    return zoom.onScale((s) => setPercent(zoomPercent(s)));
  }, [zoom]);
  return (
    <>
      <IconButton
        icon="zoomOut"
        size={16}
        label={withKeys("축소", shortcutOf("zoomOut"))}
        onClick={() => zoom.zoomOut()}
      />
      <input
        className="zoom-slider"
        type="range"
        min={ZOOM_MIN}
        max={ZOOM_MAX}
        step={ZOOM_STEP}
        value={sliderValue(percent)}
        title="확대·축소"
        aria-label="확대·축소"
        onChange={(e) => zoom.setScale(Number(e.target.value) / 100)}
      />
      <IconButton
        icon="zoomIn"
        size={16}
        label={withKeys("확대", shortcutOf("zoomIn"))}
        onClick={() => zoom.zoomIn()}
      />
      <button type="button" className="zoom-percent" title="100%로 보기" onClick={() => zoom.setScale(1)}>
        {percent}%
      </button>
      <IconButton
        icon="fit"
        size={16}
        label={withKeys("화면에 맞추기", shortcutOf("fit"))}
        onClick={() => zoom.fit()}
      />
    </>
  );
});

export function StatusBar({
  map,
  selection = selectionOf([]),
  updateNotice,
  shortcutOf = defaultShortcut,
  onContextMenu,
}: StatusBarProps) {
  const toasts = useToasts();
  const left = statusLeft({
    message: toasts.message,
    actionLabel: toasts.action?.label ?? null,
    selection,
    mapOpen: map !== null,
    helpKeys: shortcutOf("help"),
  });
  return (
    <footer
      className="status-bar"
      onContextMenu={(e) => {
        if (map && onContextMenu) {
          e.preventDefault();
          onContextMenu(e);
        }
      }}
    >
      <div className="status-left" aria-live="polite">
        {left.kind === "message" && <MessageText text={left.text} actionLabel={left.actionLabel} />}
        {left.kind === "text" && <span className="status-text">{left.text}</span>}
      </div>
      <div className="status-right">
        {updateNotice}
        {map && (
          <>
            {map.filter && (
              <button type="button" className="chip" title="필터 끄기" onClick={map.filter.clear}>
                <Icon name="filter" size={14} />
                {map.filter.label}
                <Icon name="close" size={12} />
              </button>
            )}
            {map.branchFocus && (
              <button
                type="button"
                className="chip"
                title={withKeys("모든 가지 보기", shortcutOf("focus"))}
                onClick={map.branchFocus.clear}
              >
                가지만 보는 중 ✕
              </button>
            )}
            <span className="status-count">{nodeCountText(map.nodeCount)}</span>
            <span className="status-sep" />
            <button type="button" className="status-btn" title="레이아웃 바꾸기" onClick={map.onLayoutClick}>
              {map.layoutLabel ?? "레이아웃"}
            </button>
            <span className="status-sep" />
            <IconButton
              icon="tree"
              size={16}
              label={withKeys("개요 보기", shortcutOf("outline"))}
              pressed={map.outline?.shown ?? false}
              onClick={map.outline?.toggle}
            />
            <Zoom zoom={map.zoom} shortcutOf={shortcutOf} />
          </>
        )}
      </div>
    </footer>
  );
}
