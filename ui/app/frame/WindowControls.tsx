// Minimise, maximise or restore, and close, for the frameless desktop window.
import { useEffect, useState } from "react";
import { appWindow, isDesktop } from "../../bridge";
import { Icon } from "../ui/icons";

/**
 * Waits for `beforeClose`, then closes. It bounds its own wait for saves, but not the keeping of
 * edits no save got into a file: a limit here would close the window before they are kept. When
 * `beforeClose` fails or answers false the window stays open: the failure has been reported, or the
 * user is asked, and the unsaved edit is still on screen.
 */
export async function closeAfter(
  beforeClose: () => Promise<boolean | void>,
  close: () => Promise<unknown>,
): Promise<void> {
  try {
    if ((await beforeClose()) === false) return;
  } catch {
    return;
  }
  await close();
}

export function WindowControls({ beforeClose }: { beforeClose: () => Promise<boolean | void> }) {
  const [maximized, setMaximized] = useState(false);
  useEffect(() => {
    if (!isDesktop) return;
    const win = appWindow();
    let stopped = false;
    let unlisten: (() => void) | undefined;
    const read = () =>
      win
        .isMaximized()
        .then((m) => !stopped && setMaximized(m))
        .catch(() => {});
    read();
    win
      .onResized(read)
      .then((u) => (stopped ? u() : (unlisten = u)))
      .catch(() => {});
    return () => {
      stopped = true;
      unlisten?.();
    };
  }, []);

  if (!isDesktop) return null;
  const ignore = () => {};
  return (
    <div className="window-controls">
      <button
        type="button"
        className="win-btn"
        title="최소화"
        aria-label="최소화"
        onClick={() => appWindow().minimize().catch(ignore)}
      >
        <Icon name="minimize" size={16} />
      </button>
      <button
        type="button"
        className="win-btn"
        title={maximized ? "이전 크기로" : "최대화"}
        aria-label={maximized ? "이전 크기로" : "최대화"}
        onClick={() => appWindow().toggleMaximize().catch(ignore)}
      >
        <Icon name={maximized ? "restore" : "maximize"} size={maximized ? 14 : 13} />
      </button>
      <button
        type="button"
        className="win-btn close"
        title="닫기"
        aria-label="닫기"
        onClick={() => void closeAfter(beforeClose, () => appWindow().close()).catch(ignore)}
      >
        <Icon name="close" size={16} />
      </button>
    </div>
  );
}
