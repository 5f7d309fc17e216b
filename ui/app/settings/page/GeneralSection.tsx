// The settings page's general section: interface theme, accent, reduced motion, what to show at
// start, the defaults of new maps, the documents folder, and the ways to the trash and the onboarding.
import { useEffect, useState, type ReactNode } from "react";
import { layoutChoices, mapThemes } from "../../../editor/themes/mapThemes";
import { ACCENTS, FOLLOW_MODES, UI_THEMES, type UiThemeEntry } from "../../frame/uiTheme";
import { Button } from "../../ui/Button";
import { Icon } from "../../ui/icons";
import type { ToastKind } from "../../ui/toast";
import type { Settings } from "../settings";
import { prefOf, type SettingsEdit } from "./edits";

export interface FolderActions {
  /** The shell's folder picker: the chosen folder's path, or null when cancelled. */
  pick(): Promise<string | null>;
  /** Opens the documents folder in effect in the file manager. */
  open(): Promise<void>;
}

export interface GeneralSectionProps {
  settings: Settings;
  change: (edit: SettingsEdit) => void;
  notify: (text: string, kind?: ToastKind) => void;
  docsDir: () => Promise<string>;
  folders?: FolderActions;
  openTrash?: () => void;
  showOnboarding?: () => void;
}

const DEFAULT_ACCENT_FILL = "conic-gradient(#005fb8, #2f7a4f, sienna, #6b4fbb, #005fb8)";
const FOLLOW_PREVIEW = "linear-gradient(135deg, #f3f3f3 50%, #202020 50%)";

function Row({ title, desc, children }: { title: string; desc: string; children: ReactNode }) {
  return (
    <div className="settings-row">
      <div className="settings-row-text">
        <b>{title}</b>
        <small>{desc}</small>
      </div>
      <div className="settings-row-control">{children}</div>
    </div>
  );
}

function ThemePreview({ theme }: { theme: UiThemeEntry }) {
  const [bg, side, accent, text] = theme.swatches;
  return (
    <span className="theme-preview" style={{ background: bg }}>
      <span className="theme-preview-side" style={{ background: side }} />
      <span className="theme-preview-bar" style={{ background: text, width: "70%", opacity: 0.75 }} />
      <span className="theme-preview-bar" style={{ background: text, width: "48%", opacity: 0.35 }} />
      <span className="theme-preview-button" style={{ background: accent }} />
    </span>
  );
}

function ThemeCard(props: {
  id: string;
  name: string;
  description: string;
  selected: boolean;
  preview: ReactNode;
  onPick: () => void;
}) {
  return (
    <button
      type="button"
      className={props.selected ? "theme-card on" : "theme-card"}
      aria-pressed={props.selected}
      data-theme-id={props.id}
      onClick={props.onPick}
    >
      {props.preview}
      <span className="theme-card-name">
        {props.name}
        {props.selected && <Icon name="check" size={14} />}
      </span>
      <small>{props.description}</small>
    </button>
  );
}

export function GeneralSection(props: GeneralSectionProps) {
  const { settings, change, notify, folders } = props;
  const uiTheme = typeof settings.uiTheme === "string" && settings.uiTheme ? settings.uiTheme : "auto";
  const accent = prefOf(settings, "accent") ?? "";
  const startup = prefOf(settings, "startup") === "none" ? "none" : "last";
  const docsDirSetting = typeof settings.docsDir === "string" ? settings.docsDir : "";
  const [backendDir, setBackendDir] = useState("");

  // The folder in effect, asked when the page shows and whenever the setting changes.
  const { docsDir } = props;
  useEffect(() => {
    let live = true;
    docsDir().then(
      (dir) => live && setBackendDir(typeof dir === "string" ? dir : ""),
      () => live && setBackendDir(""),
    );
    return () => {
      live = false;
    };
  }, [docsDir, docsDirSetting]);

  const shownDir = docsDirSetting.trim() ? docsDirSetting : backendDir;

  return (
    <div className="settings-general">
      <section className="settings-block">
        <b>화면 테마</b>
        <small>리본·목록·대화상자의 색입니다. 맵 색은 서식 탭의 맵 테마에서 따로 고릅니다.</small>
        <div className="theme-grid">
          {UI_THEMES.map((t) => (
            <ThemeCard
              key={t.id}
              id={t.id}
              name={t.name}
              description={t.description}
              selected={uiTheme === t.id}
              preview={<ThemePreview theme={t} />}
              onPick={() => change({ key: "uiTheme", value: t.id })}
            />
          ))}
          {FOLLOW_MODES.map((m) => (
            <ThemeCard
              key={m.id}
              id={m.id}
              name={m.name}
              description={m.description}
              selected={uiTheme === m.id}
              preview={<span className="theme-preview" style={{ background: FOLLOW_PREVIEW }} />}
              onPick={() => change({ key: "uiTheme", value: m.id })}
            />
          ))}
        </div>
      </section>

      <Row title="강조색" desc="버튼·선택 표시 색. 테마 기본을 고르면 테마에 맞는 색을 씁니다.">
        <div className="accent-row">
          {ACCENTS.map((a) => (
            <button
              key={a.id || "default"}
              type="button"
              className={accent === a.id ? "accent-dot on" : "accent-dot"}
              title={a.name}
              aria-label={a.name}
              aria-pressed={accent === a.id}
              data-accent={a.id}
              style={{ background: a.light ?? DEFAULT_ACCENT_FILL }}
              onClick={() => change({ pref: "accent", value: a.id || undefined })}
            >
              {accent === a.id && <Icon name="check" size={14} />}
            </button>
          ))}
        </div>
      </Row>

      <Row title="움직임 줄이기" desc="화면 전환·펼침 효과를 끕니다 (느린 PC나 원격 접속에서 좋아요)">
        <label className="switch">
          <input
            type="checkbox"
            role="switch"
            aria-label="움직임 줄이기"
            checked={prefOf(settings, "reduceMotion") === true}
            onChange={(e) => change({ pref: "reduceMotion", value: e.target.checked })}
          />
          <span className="switch-track" />
        </label>
      </Row>

      <Row title="시작할 때" desc="앱을 켰을 때 보여 줄 화면">
        <div className="segments" role="group" aria-label="시작할 때">
          {(
            [
              ["last", "마지막 맵 열기"],
              ["none", "빈 화면"],
            ] as const
          ).map(([value, label]) => (
            <button
              key={value}
              type="button"
              className={startup === value ? "segment on" : "segment"}
              aria-pressed={startup === value}
              onClick={() => change({ pref: "startup", value })}
            >
              {label}
            </button>
          ))}
        </div>
      </Row>

      <Row
        title="새 맵 기본 모양"
        desc="Ctrl+N 으로 만드는 빈 맵의 레이아웃과 맵 테마 (템플릿은 템플릿 설정을 따름)"
      >
        <select
          aria-label="새 맵 레이아웃"
          value={String(prefOf(settings, "newLayout") ?? "")}
          onChange={(e) => change({ pref: "newLayout", value: e.target.value })}
        >
          <option value="">레이아웃: 마인드맵 (기본)</option>
          {layoutChoices
            .filter((c) => c.value !== "mindMap")
            .map((c) => (
              <option key={c.value} value={c.value}>
                레이아웃: {c.label}
              </option>
            ))}
        </select>
        <select
          aria-label="새 맵 테마"
          value={String(prefOf(settings, "newTheme") ?? "")}
          onChange={(e) => change({ pref: "newTheme", value: e.target.value })}
        >
          <option value="">맵 테마: 단청 (기본)</option>
          {mapThemes
            .filter((t) => t.id !== "dancheong")
            .map((t) => (
              <option key={t.id} value={t.id}>
                맵 테마: {t.name}
              </option>
            ))}
        </select>
      </Row>

      <Row
        title="문서 폴더"
        desc="맵은 .bmap 파일로 저장돼요. 동기화 폴더(OneDrive, Dropbox, Nextcloud 등)로 바꾸면 여러 PC에서 함께 쓸 수 있어요."
      >
        <input className="docs-dir" readOnly value={shownDir} aria-label="문서 폴더" title={shownDir} />
        <Button
          disabled={!folders}
          onClick={() => {
            folders?.pick().then(
              (dir) => {
                if (dir && dir !== docsDirSetting) change({ key: "docsDir", value: dir });
              },
              (e) => notify(String(e instanceof Error ? e.message : e), "error"),
            );
          }}
        >
          변경
        </Button>
        <Button disabled={!folders} onClick={() => void folders?.open()}>
          열기
        </Button>
      </Row>

      <Row title="휴지통" desc="지운 맵을 되살리거나 영구 삭제합니다">
        <Button disabled={!props.openTrash} onClick={props.openTrash}>
          휴지통 열기
        </Button>
      </Row>

      <Row title="처음 안내" desc="기본 사용법 안내를 다시 봅니다">
        <Button disabled={!props.showOnboarding} onClick={props.showOnboarding}>
          다시 보기
        </Button>
      </Row>
    </div>
  );
}
