// The settings page as the application shows it: opened by `openSettingsPage`, every change stored
// through the settings queue, a change of the documents folder through the document host.
import type { ReactNode } from "react";
import { api, dialog, isDesktop } from "../../../bridge";
import { lazyDialog } from "../../frame/lazyDialog";
import { host, openUrl, refreshMcpStatus } from "../../startup";
import { showToast, type ToastKind } from "../../ui/toast";
import { settings } from "../settings";
import { applyEdit, type SettingsEdit } from "./edits";
import type { FolderActions } from "./GeneralSection";
import type { AiTab } from "./sections";
import { closeSettingsPage, useSettingsPageTarget } from "./settingsPageState";

const SettingsPage = lazyDialog(() => import("./SettingsPage").then((m) => ({ default: m.SettingsPage })));

export interface SettingsPageSlots {
  aiSection?: (tab: AiTab) => ReactNode;
  updateRows?: ReactNode;
  openTrash?: () => void;
  showOnboarding?: () => void;
}

/**
 * Stores one change. The change is applied to the newest stored settings inside the queue, so a
 * change made elsewhere meanwhile (a star, a folder, the last map) is kept. A new documents folder
 * takes effect only after the open map's waiting save and its closing.
 */
export function storeSettingsEdit(edit: SettingsEdit): Promise<unknown> {
  const write = () => settings.update((s) => applyEdit(s, edit));
  if ("key" in edit && edit.key === "docsDir" && edit.value !== (settings.snapshot.docsDir ?? ""))
    return host.changeDocsFolder(write);
  return write();
}

const folders: FolderActions | undefined = isDesktop
  ? {
      pick: async () => {
        const chosen = await dialog().open({ title: "문서 폴더 고르기", directory: true });
        return typeof chosen === "string" ? chosen : null;
      },
      open: () => host.openDocumentsFolder(),
    }
  : undefined;

const docsDir = () => api.docsDir();

// Every message the page shows, and its closing, refresh the agent-connection status.
const notify = (text: string, kind?: ToastKind) => {
  showToast(text, kind);
  void refreshMcpStatus();
};
const close = () => {
  closeSettingsPage();
  void refreshMcpStatus();
};
export function useSettingsPage(slots: SettingsPageSlots = {}): ReactNode {
  const target = useSettingsPageTarget();
  if (!target) return null;
  return (
    <SettingsPage
      key={`${target.section}/${target.aiTab}`}
      initial={target}
      settings={settings.snapshot}
      onChange={storeSettingsEdit}
      notify={notify}
      onClose={close}
      docsDir={docsDir}
      folders={folders}
      openUrl={openUrl}
      openTrash={slots.openTrash}
      showOnboarding={slots.showOnboarding}
      aiSection={slots.aiSection}
      updateRows={slots.updateRows}
    />
  );
}
