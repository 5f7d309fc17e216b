// The agent-connection indicator of the navigation pane: a plug when any agent application is
// connected to the MCP server, an unplugged one when none is; either opens the connection tab.
import { useSyncExternalStore } from "react";
import { useFrameLayout } from "../frame/AppFrame";
import { session } from "../startup";
import { Icon } from "../ui/icons";
import { connectedApps } from "./connectedApps";

export function PlugIndicator({ onOpen }: { onOpen: () => void }) {
  const compact = useFrameLayout().nav === "compact";
  const names = connectedApps(useSyncExternalStore(session.subscribe, () => session.snapshot.mcpStatus));
  const on = names.length > 0;
  if (compact)
    return (
      <button
        type="button"
        className={on ? "icon-btn rail-btn plug ok" : "icon-btn rail-btn plug"}
        title={on ? "AI 앱 연결됨" : "AI 앱에 연결하기"}
        aria-label="AI 앱 연결"
        onClick={onOpen}
      >
        <Icon name={on ? "plug" : "unplug"} size={18} />
      </button>
    );
  return (
    <button
      type="button"
      className={on ? "icon-btn plug on" : "icon-btn plug"}
      title={
        on
          ? `AI 앱 연결됨 · ${names.join(" · ")}`
          : "AI 앱 연결 안 됨 · 눌러서 Claude · Codex · Gemini 에 브렐로마시 연결"
      }
      aria-label="AI 앱 연결"
      onClick={onOpen}
    >
      <Icon name={on ? "plug" : "unplug"} size={16} />
      <span className="plug-dot" />
    </button>
  );
}
