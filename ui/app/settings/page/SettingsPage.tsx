// The settings page: one large dialog with the sections on the left and the chosen one on the right.
// There is no OK button: every change is shown at once in the page's copy and handed to the
// application, which stores it.
import { useEffect, useRef, useState, type ReactNode } from "react";
import { appTitle, appVersion } from "../../identity";
import { KeymapEditor } from "../../actions/KeymapEditor";
import type { Keymap } from "../../actions/keys";
import { Icon } from "../../ui/icons";
import { useDialogBox } from "../../ui/useDialogBox";
import type { ToastKind } from "../../ui/toast";
import type { Settings } from "../settings";
import { AboutSection } from "./AboutSection";
import { applyEdit, prefOf, type SettingsEdit } from "./edits";
import { GeneralSection, type FolderActions } from "./GeneralSection";
import { MAKER } from "./maker";
import { SETTINGS_SECTIONS, type AiTab, type SettingsPageTarget, type SettingsSectionId } from "./sections";

export interface SettingsPageProps {
  initial: SettingsPageTarget;
  /** The settings when the page opened; the page works on its own copy of them. */
  settings: Settings;
  /** Stores one change; a rejection's text is shown as an error. */
  onChange: (edit: SettingsEdit) => Promise<unknown>;
  notify: (text: string, kind?: ToastKind) => void;
  onClose: () => void;
  /** The folder the back end uses when `docsDir` is empty. */
  docsDir: () => Promise<string>;
  /** The shell's folder picker and opener; absent outside the desktop shell. */
  folders?: FolderActions;
  openUrl: (url: string) => Promise<unknown> | void;
  openTrash?: () => void;
  showOnboarding?: () => void;
  /** The AI section's content, starting on the given tab. */
  aiSection?: (tab: AiTab) => ReactNode;
  /** The about section's update rows. */
  updateRows?: ReactNode;
}

const errorText = (e: unknown) => (e instanceof Error ? e.message : String(e));

export function SettingsPage(props: SettingsPageProps) {
  const { initial, onClose, notify } = props;
  const [section, setSection] = useState<SettingsSectionId>(initial.section);
  const [copy, setCopy] = useState<Settings>(() => structuredClone(props.settings));
  const close = useRef(onClose);
  close.current = onClose;
  const box = useDialogBox("설정");

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Escape" || e.isComposing || e.keyCode === 229) return;
      // The shortcut editor's key capture takes Escape as "cancel".
      if ((e.target as Element | null)?.closest?.("[data-key-capture]")) return;
      e.preventDefault();
      close.current();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  const change = (edit: SettingsEdit) => {
    setCopy((c) => applyEdit(c, edit));
    props.onChange(edit).catch((e) => notify(errorText(e), "error"));
  };

  const current = SETTINGS_SECTIONS.find((s) => s.id === section)!;
  let content: ReactNode = null;
  if (section === "general")
    content = (
      <GeneralSection
        settings={copy}
        change={change}
        notify={notify}
        docsDir={props.docsDir}
        folders={props.folders}
        openTrash={props.openTrash}
        showOnboarding={props.showOnboarding}
      />
    );
  else if (section === "ai") content = props.aiSection?.(initial.aiTab) ?? null;
  else if (section === "keys")
    content = (
      <KeymapEditor
        keymap={prefOf(copy, "keymap") as Keymap | undefined}
        onChange={(next) => change({ pref: "keymap", value: next })}
      />
    );
  else
    content = (
      <AboutSection
        updateRows={props.updateRows}
        openUrl={(url) => {
          Promise.resolve(props.openUrl(url)).catch((e) => notify(errorText(e), "error"));
        }}
      />
    );

  return (
    <div
      className="modal-backdrop settings-backdrop"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) onClose();
      }}
    >
      <div className="settings-page" {...box}>
        <nav className="settings-nav">
          <h2 className="settings-nav-head">설정</h2>
          {SETTINGS_SECTIONS.map((s) => (
            <button
              key={s.id}
              type="button"
              className={s.id === section ? "settings-tab on" : "settings-tab"}
              aria-current={s.id === section ? "page" : undefined}
              data-section={s.id}
              onClick={() => setSection(s.id)}
            >
              <Icon name={s.icon} size={18} />
              {s.label}
            </button>
          ))}
          <div className="settings-version">
            {appTitle} {appVersion} · 무료
            <br />
            {MAKER.name}
          </div>
        </nav>
        <div className="settings-main">
          <div className="settings-head">
            <h3 className="settings-title">{current.label}</h3>
            <button type="button" className="icon-btn" title="닫기 (Esc)" aria-label="닫기" onClick={onClose}>
              <Icon name="close" size={16} />
            </button>
          </div>
          <div className="settings-content" data-content={section}>
            {content}
          </div>
          <div className="settings-foot">바꾼 설정은 바로 적용되고 저장됩니다</div>
        </div>
      </div>
    </div>
  );
}
