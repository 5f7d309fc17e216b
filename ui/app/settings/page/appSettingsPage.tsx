// The settings page with the sections other parts of the application fill: the AI section and the
// about section's update rows.
import { AiSection } from "../../../ai/screens/AiSection";
import { refreshMcpStatus } from "../../startup";
import { showToast } from "../../ui/toast";
import { UpdateRows } from "../../update/UpdateRows";
import { isObject, settings as store } from "../settings";
import { useSettings } from "../useSettings";
import { useSettingsPage, type SettingsPageSlots } from "./useSettingsPage";

const update = (change: Parameters<typeof store.update>[0]) => store.update(change);

// Every message of the page refreshes the agent-connection indicator.
const message = (text: string, kind?: "info" | "error") => {
  showToast(text, kind);
  void refreshMcpStatus();
};

export function useAppSettingsPage(slots: Omit<SettingsPageSlots, "aiSection" | "updateRows"> = {}) {
  const current = useSettings();
  return useSettingsPage({
    ...slots,
    aiSection: (tab) => <AiSection initialTab={tab} settings={current} update={update} message={message} />,
    updateRows: <UpdateRows prefs={isObject(current.prefs) ? current.prefs : {}} update={update} />,
  });
}
