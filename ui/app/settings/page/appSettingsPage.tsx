// The settings page with the sections other parts of the application fill: the AI section and the
// about section's update rows.
import { lazyDialog } from "../../frame/lazyDialog";
import { refreshMcpStatus } from "../../startup";
import { showToast } from "../../ui/toast";
import { UpdateRows } from "../../update/UpdateRows";
import { isObject, settings as store, type SettingsChange } from "../settings";
import { useSettings } from "../useSettings";
import { useSettingsPage, type SettingsPageSlots } from "./useSettingsPage";

// The AI section (its provider and agent forms) loads when the page first shows it.
const AiSection = lazyDialog(() =>
  import("../../../ai/screens/AiSection").then((m) => ({ default: m.AiSection })),
);

// Every message of the page refreshes the agent-connection indicator.
const message = (text: string, kind?: "info" | "error") => {
  showToast(text, kind);
  void refreshMcpStatus();
};

const errorText = (e: unknown) => (e instanceof Error ? e.message : String(e));

/** A change from the AI section or the update switch; a failed write is the page's error message. */
const update = (change: SettingsChange): Promise<boolean> =>
  store.update(change).then(
    () => true,
    (e: unknown) => {
      message(errorText(e), "error");
      return false;
    },
  );

export function useAppSettingsPage(slots: Omit<SettingsPageSlots, "aiSection" | "updateRows"> = {}) {
  const current = useSettings();
  return useSettingsPage({
    ...slots,
    aiSection: (tab) => <AiSection initialTab={tab} settings={current} update={update} message={message} />,
    updateRows: <UpdateRows prefs={isObject(current.prefs) ? current.prefs : {}} update={update} />,
  });
}
