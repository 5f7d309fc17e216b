// The ribbon's tab row doubles as the title bar: tabs, the open map's title in a drag area, the
// document controls and the window buttons.
import type { ReactNode } from "react";
import { appTitle } from "../identity";
import { WindowControls } from "./WindowControls";

export interface TitleBarProps {
  /** The ribbon's tabs and its collapse button. */
  tabs?: ReactNode;
  /** The open map's title, or null with no map open. */
  title: string | null;
  /** The document controls beside the window buttons. */
  controls?: ReactNode;
  beforeClose: () => Promise<boolean | void>;
}

export function TitleBar({ tabs, title, controls, beforeClose }: TitleBarProps) {
  return (
    <div className="tab-row" data-drag-region="">
      {tabs}
      <div className="title-area" data-drag-region="">
        <span id="bm-title">{title || appTitle}</span>
      </div>
      {controls}
      <WindowControls beforeClose={beforeClose} />
    </div>
  );
}
