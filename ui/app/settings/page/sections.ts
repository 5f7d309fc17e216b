// The settings page's sections and where an opening request lands.
import type { IconKey } from "../../ui/icons";

export type SettingsSectionId = "general" | "ai" | "keys" | "about";
/** The AI section's two tabs: the providers the app uses, and connecting agent applications. */
export type AiTab = "providers" | "agents";

export interface SettingsSection {
  id: SettingsSectionId;
  label: string;
  icon: IconKey;
}

export const SETTINGS_SECTIONS: readonly SettingsSection[] = [
  { id: "general", label: "일반", icon: "settings" },
  { id: "ai", label: "AI", icon: "sparkle" },
  { id: "keys", label: "단축키", icon: "keyboard" },
  { id: "about", label: "정보", icon: "info" },
];

export interface SettingsPageTarget {
  section: SettingsSectionId;
  aiTab: AiTab;
}

/**
 * The section a request opens: "claude" (from the agent-connection indicator) is the AI section on
 * its agent tab; no id, or one the page does not have, is the general section.
 */
export function settingsTarget(id?: string | null): SettingsPageTarget {
  if (id === "claude") return { section: "ai", aiTab: "agents" };
  const known = SETTINGS_SECTIONS.find((s) => s.id === id);
  return { section: known ? known.id : "general", aiTab: "providers" };
}
