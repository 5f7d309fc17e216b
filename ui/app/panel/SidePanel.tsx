// The side panel's frame: a tab row for the properties and the AI chat, a close button, and below it
// the content the tab names. The chat's own component is mounted by the application through `chat`.
import type { ReactNode } from "react";
import { labelWithKeys, type Keymap } from "../actions/keys";
import { Icon } from "../ui/icons";
import { sidePanel, type SideContent } from "./sidePanel";

export function SidePanel(props: {
  side: SideContent;
  keymap: Keymap | null;
  props: ReactNode;
  chat?: ReactNode;
}) {
  const closeTitle = labelWithKeys("닫기", "panel", props.keymap);
  const tab = (side: SideContent, label: string, icon: "panel" | "sparkle") => (
    <button
      type="button"
      role="tab"
      className={"side-tab" + (props.side === side ? " on" : "") + (side === "chat" ? " ai" : "")}
      aria-selected={props.side === side}
      onClick={() => sidePanel.show(side)}
    >
      <Icon name={icon} size={16} />
      {label}
    </button>
  );
  return (
    <div className="side-frame" data-testid="side-panel" data-side={props.side}>
      <div className="side-tabs" role="tablist">
        {tab("props", "속성", "panel")}
        {tab("chat", "AI 대화", "sparkle")}
        <span className="side-tabs-fill" />
        <button
          type="button"
          className="icon-btn side-close"
          title={closeTitle}
          aria-label={closeTitle}
          onClick={() => sidePanel.close()}
        >
          <Icon name="close" size={16} />
        </button>
      </div>
      <div className="side-body" role="tabpanel">
        {props.side === "props" ? props.props : (props.chat ?? <div className="chat-placeholder" />)}
      </div>
    </div>
  );
}
