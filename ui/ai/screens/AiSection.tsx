// The settings page's AI section: the providers the app itself uses, and connecting agent
// applications to this app's MCP server.
import { useState } from "react";
import { McpPanel, type MessageKind } from "../../app/agents/McpPanel";
import type { SettingsChange } from "../../app/settings/settings";
import type { AiSettingsView } from "../providers";
import { AiSettings } from "./AiSettings";

export type AiSectionTab = "providers" | "agents";

export interface AiSectionProps {
  initialTab: AiSectionTab;
  settings: AiSettingsView;
  /** Stores one change; answers whether it was stored (a failure has been reported). */
  update: (change: SettingsChange) => Promise<boolean>;
  message: (text: string, kind?: MessageKind) => void;
}

const TABS: [AiSectionTab, string][] = [
  ["providers", "앱에서 쓸 AI"],
  ["agents", "AI 앱에 브렐로마시 연결"],
];

export function AiSection({ initialTab, settings, update, message }: AiSectionProps) {
  const [tab, setTab] = useState(initialTab);
  return (
    <div className="ai-section">
      <div className="ai-tabs" role="tablist">
        {TABS.map(([id, label]) => (
          <button
            key={id}
            type="button"
            role="tab"
            aria-selected={tab === id}
            className={tab === id ? "ai-tab on" : "ai-tab"}
            onClick={() => setTab(id)}
          >
            {label}
          </button>
        ))}
      </div>
      {tab === "providers" ? (
        <AiSettings settings={settings} update={update} />
      ) : (
        <McpPanel message={message} />
      )}
    </div>
  );
}
