import { useEffect } from "react";
import { appWindow, isDesktop } from "../bridge";

// Shows the hidden desktop window once the page's first drawing is committed. Animation frames are
// not waited for: a hidden web view may never run them, and the back end's fallback would then be
// the only thing showing the window.
export function ShowWindowWhenDrawn() {
  useEffect(() => {
    if (!isDesktop) return;
    const timer = setTimeout(async () => {
      try {
        const w = appWindow();
        if (!(await w.isVisible())) {
          await w.show();
          await w.setFocus();
        }
      } catch {
        // The fallback shows the window.
      }
    }, 0);
    return () => clearTimeout(timer);
  }, []);
  return null;
}
