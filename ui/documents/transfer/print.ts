// Printing the map: its picture alone in a hidden frame, so the page around it never reaches paper.
import { escapeHtmlText } from "../export/html";

export const PRINT_DELAY_MS = 200;
export const PRINT_FRAME_LIFETIME_MS = 60_000;

/** The printed page: the picture alone, on white paper whatever the interface's theme. */
export function printDocument(pictureUrl: string, title: string): string {
  return `<!DOCTYPE html><html><head><meta charset="UTF-8"><title>${escapeHtmlText(title)}</title>
<style>@page{margin:12mm}html{color-scheme:light;background:#fff}html,body{margin:0;height:100%}
img{display:block;max-width:100%;max-height:100vh;margin:0 auto;object-fit:contain}</style></head>
<body><img src="${escapeHtmlText(pictureUrl)}" alt=""></body></html>`;
}

/**
 * Adds the hidden frame with the picture, opens the print dialog for it after a short wait, and
 * removes it when printing ends (or after a minute, whichever comes first). `print` stands in for
 * the frame's own print in automation mode, where a native dialog would stop the test driver.
 */
export function printPicture(
  pictureUrl: string,
  title: string,
  print: (frame: Window) => void = (w) => w.print(),
): HTMLIFrameElement {
  const frame = document.createElement("iframe");
  frame.className = "print-frame";
  frame.setAttribute("aria-hidden", "true");
  // Laid out at an A4 page's printable size, out of sight: WebKitGTK prints a frame at its own
  // size, and in a frame of no size the picture's limits (100%, 100vh) left an empty page.
  Object.assign(frame.style, {
    position: "fixed",
    left: "-10000px",
    top: "0",
    width: "186mm",
    height: "273mm",
    border: "0",
    pointerEvents: "none",
    // A frame takes the interface's dark scheme from the page and is then drawn see-through, over
    // the window's own background: its paper must stay white.
    colorScheme: "light",
  });
  frame.tabIndex = -1;
  document.body.appendChild(frame);
  const doc = frame.contentDocument!;
  doc.open();
  doc.write(printDocument(pictureUrl, title));
  doc.close();
  const remove = () => {
    clearTimeout(lifetime);
    frame.remove();
  };
  const lifetime = setTimeout(remove, PRINT_FRAME_LIFETIME_MS);
  setTimeout(() => {
    const win = frame.contentWindow;
    if (!win) return;
    win.addEventListener("afterprint", remove, { once: true });
    win.focus();
    print(win);
  }, PRINT_DELAY_MS);
  return frame;
}
