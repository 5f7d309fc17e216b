// Hover texts, drawn by the page for every control from its `title` attribute (or an SVG element's
// own <title>). The web view's native tooltip is switched off by the shell: it only follows the
// pointer, so it came back over a menu its button had just opened, and outlived a control removed
// under a resting pointer. Here a hover text goes when its control is pressed and stays away until
// the pointer has left that control; while a menu or dialog is open only its own controls show one;
// and one whose control is gone or hidden goes with it.

/** The pointer's rest before a hover text shows. */
const SHOW_DELAY_MS = 600;
/** Moving on from one hover text to the next shows the next sooner, as native tooltips do. */
const BROWSE_DELAY_MS = 100;
const BROWSE_WINDOW_MS = 500;
/** Below the pointer, past the cursor's own picture. */
const CURSOR_GAP = 20;
/** How often a shown hover text checks that its control is still there. */
const WATCH_MS = 150;
const EDGE = 4;

/** The open layers that take the pointer from the rest of the page: menus and dialogs. */
const LAYERS = '[role="dialog"], [role="menu"], .modal-backdrop, .flyout, [data-context-menu]';

interface Source {
  el: Element;
  text: string;
}

/** The nearest element from `start` up that carries a hover text, and that text. */
function hoverSource(start: Element | null): Source | null {
  for (let el = start; el && el !== el.ownerDocument.documentElement; el = el.parentElement) {
    const title = el.getAttribute("title");
    if (title && title.trim()) return { el, text: title };
    if (el instanceof SVGElement) {
      const own = [...el.children].find((c) => c.tagName.toLowerCase() === "title");
      const text = own?.textContent?.trim();
      if (text) return { el, text };
    }
  }
  return null;
}

const isShown = (el: Element) => el.isConnected && el.getClientRects().length > 0;

/** Whether `el` may show its hover text now: no menu or dialog is open, or it lies inside one. */
function hoverAllowed(el: Element): boolean {
  const open = [...el.ownerDocument.querySelectorAll(LAYERS)].filter(isShown);
  return open.length === 0 || open.some((layer) => layer.contains(el));
}

/** Installs the page's hover texts; answers their removal. */
export function enableHoverTexts(doc: Document = document): () => void {
  const win = doc.defaultView ?? window;
  const box = doc.createElement("div");
  box.className = "hover-text";
  // The control's own title is already its accessible description.
  box.setAttribute("aria-hidden", "true");
  box.hidden = true;
  doc.body.appendChild(box);

  let current: Source | null = null;
  /** The control last pressed: no hover text for it until the pointer has left it. */
  let pressed: Element | null = null;
  let timer = 0;
  let watch = 0;
  let hiddenAt = -Infinity;
  const pointer = { x: 0, y: 0 };

  const hide = () => {
    win.clearTimeout(timer);
    win.clearInterval(watch);
    if (!box.hidden) hiddenAt = performance.now();
    box.hidden = true;
  };

  const place = () => {
    const w = box.offsetWidth;
    const h = box.offsetHeight;
    const left = Math.max(EDGE, Math.min(pointer.x, win.innerWidth - EDGE - w));
    let top = pointer.y + CURSOR_GAP;
    if (top + h > win.innerHeight - EDGE) top = Math.max(EDGE, pointer.y - EDGE - h);
    box.style.left = `${left}px`;
    box.style.top = `${top}px`;
  };

  // While one shows, its control is looked at a few times a second: removed, hidden, or left
  // behind a menu or dialog that opened without a press (by a key), it takes its hover text along.
  const keepWatching = () => {
    win.clearInterval(watch);
    watch = win.setInterval(() => {
      if (current && isShown(current.el) && hoverAllowed(current.el)) return;
      hide();
      current = null;
    }, WATCH_MS);
  };

  const show = () => {
    if (!current || current.el === pressed || !isShown(current.el) || !hoverAllowed(current.el)) return;
    box.textContent = current.text;
    box.hidden = false;
    place();
    keepWatching();
  };

  const onMove = (e: PointerEvent) => {
    if (e.pointerType !== "mouse") return;
    pointer.x = e.clientX;
    pointer.y = e.clientY;
    const next = hoverSource(e.target instanceof Element ? e.target : null);
    if (pressed && next?.el !== pressed) pressed = null;
    if (next?.el === current?.el && next?.text === current?.text) return;
    const browsing = !box.hidden || performance.now() - hiddenAt < BROWSE_WINDOW_MS;
    hide();
    current = next;
    if (next && next.el !== pressed) timer = win.setTimeout(show, browsing ? BROWSE_DELAY_MS : SHOW_DELAY_MS);
  };

  const onPress = (e: Event) => {
    const target = e.target instanceof Element ? e.target : null;
    pressed = hoverSource(target)?.el ?? null;
    hide();
    hiddenAt = -Infinity;
  };

  // A key, a turn of the wheel, a scroll or the pointer leaving the window takes the hover text
  // away too; the next one waits for the pointer to move and rest again.
  const drop = () => {
    hide();
    current = null;
  };
  const onLeave = (e: MouseEvent) => {
    if (!e.relatedTarget) drop();
  };
  // Only a scroll that moves the control itself: a list or row scrolling elsewhere leaves it be.
  const onScroll = (e: Event) => {
    const scrolled = e.target instanceof Node ? e.target : null;
    if (current && scrolled?.contains(current.el)) drop();
  };

  const opts = { capture: true, passive: true } as const;
  const listeners: [EventTarget, string, (e: never) => void][] = [
    [doc, "pointermove", onMove],
    [doc, "pointerdown", onPress],
    [doc, "contextmenu", onPress],
    [doc, "keydown", drop],
    [doc, "wheel", drop],
    [doc, "scroll", onScroll],
    [doc, "mouseout", onLeave],
    [win, "blur", drop],
  ];
  for (const [target, type, fn] of listeners) target.addEventListener(type, fn as EventListener, opts);
  return () => {
    hide();
    for (const [target, type, fn] of listeners) target.removeEventListener(type, fn as EventListener, opts);
    box.remove();
  };
}
