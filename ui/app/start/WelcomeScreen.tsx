// What the editor area shows while no map is open: tiles to start a map, the compact template
// gallery and the most recent maps.
import { lazy, Suspense } from "react";
import type { MapSummary } from "../../bridge";
import { builtinTemplates, type TemplateRecord } from "../../documents/templates/builtinTemplates";
import { Icon, type IconKey } from "../ui/icons";
import { relativeTime, tileColor } from "../nav/navRules";

const TemplateGrid = lazy(() =>
  import("../../documents/templates/TemplateGrid").then((m) => ({ default: m.TemplateGrid })),
);

export const RECENT_ROWS = 8;

export interface WelcomeScreenProps {
  maps: MapSummary[];
  onTemplate: (tpl: TemplateRecord) => void;
  /** Absent while the application has no AI dialog or import: the tile is disabled. */
  onAi?: () => void;
  onImport?: () => void;
  onOpen: (id: string) => void;
}

function Tile(props: { icon: IconKey; label: string; sub: string; ai?: boolean; onClick?: () => void }) {
  return (
    <button type="button" className="start-tile" disabled={!props.onClick} onClick={props.onClick}>
      <span className={props.ai ? "start-ic ai" : "start-ic"}>
        <Icon name={props.icon} size={22} />
      </span>
      <b>{props.label}</b>
      <small>{props.sub}</small>
    </button>
  );
}

export function WelcomeScreen({ maps, onTemplate, onAi, onImport, onOpen }: WelcomeScreenProps) {
  return (
    <div className="welcome">
      <div className="welcome-inner">
        <h2>시작</h2>
        <div className="start-tiles">
          <Tile
            icon="plus"
            label="빈 맵"
            sub="중심 주제 하나로 시작 · Ctrl+N"
            onClick={() => onTemplate(builtinTemplates[0])}
          />
          <Tile
            icon="sparkle"
            ai
            label="AI로 만들기"
            sub="주제나 회의록으로 맵 생성 · Ctrl+J"
            onClick={onAi}
          />
          <Tile icon="import" label="파일 가져오기" sub="Markdown · XMind · 텍스트" onClick={onImport} />
        </div>
        <h2>템플릿</h2>
        <Suspense fallback={<div className="tpl-loading" />}>
          <TemplateGrid compact onPick={onTemplate} />
        </Suspense>
        {maps.length > 0 && (
          <>
            <h2>최근 맵</h2>
            <div className="recent-list">
              {maps.slice(0, RECENT_ROWS).map((m) => (
                <button
                  key={m.id}
                  type="button"
                  className="recent-row"
                  title={m.title}
                  onClick={() => onOpen(m.id)}
                >
                  <span className="recent-ic" style={{ color: tileColor(m.title) }}>
                    <Icon name="map" size={18} />
                  </span>
                  <span className="recent-title">{m.title}</span>
                  <span className="recent-count">{`주제 ${m.nodeCount}개`}</span>
                  <span className="recent-time">{relativeTime(m.updatedAt)}</span>
                </button>
              ))}
            </div>
          </>
        )}
      </div>
    </div>
  );
}
