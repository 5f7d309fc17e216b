// Menu basics shared by the ribbon's menus and the context menus: a flyout placed inside the window
// that closes on Escape, on a press outside it, or when an item is chosen (before the item acts).
import { createContext, useContext, useLayoutEffect, useRef, type ReactNode, type RefObject } from "react";
import { Icon, type IconKey } from "./icons";

const MENU_MARGIN = 8;
/** The room kept for a menu before its real size is known. */
const MENU_RESERVE_W = 270;
const MENU_RESERVE_H = 40;

interface Size {
  width: number;
  height: number;
}

export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** The first placement at the pointer, before the menu is drawn. */
export function initialMenuPlace(x: number, y: number, win: Size): { left: number; top: number } {
  return {
    left: Math.min(x, win.width - MENU_RESERVE_W),
    top: Math.max(MENU_MARGIN, Math.min(y, win.height - MENU_RESERVE_H)),
  };
}

export interface FloatingOptions {
  /** Room between the anchor and the panel. */
  gap?: number;
  /**
   * A drop-down (true) opens below its trigger, or above it when only there is more room, and never
   * covers it; a menu at the pointer (false) is pulled up as far as it must.
   */
  flip?: boolean;
  /** The most the panel may be high, besides the window. */
  maxHeight?: number;
}

/**
 * Where a floating panel of natural `size` goes beside `anchor` (a trigger's box, or the pointer as
 * an empty box), inside the window `win`: its left edge at the anchor's, moved left as far as its
 * right edge needs; its height capped at the room it has, the rest scrolling.
 */
export function placeFloating(
  anchor: Box,
  size: Size,
  win: Size,
  { gap = 0, flip = false, maxHeight = Infinity }: FloatingOptions = {},
): { left: number; top: number; maxHeight: number } {
  const m = MENU_MARGIN;
  const left = Math.max(m, Math.min(anchor.left, win.width - m - size.width));
  if (!flip) {
    const cap = Math.min(maxHeight, win.height - 2 * m);
    const height = Math.min(size.height, cap);
    const top = Math.max(m, Math.min(anchor.bottom, win.height - m - height));
    return { left, top, maxHeight: cap };
  }
  const below = Math.min(maxHeight, win.height - m - (anchor.bottom + gap));
  const above = Math.min(maxHeight, anchor.top - gap - m);
  if (size.height <= below || below >= above)
    return { left, top: anchor.bottom + gap, maxHeight: Math.max(0, below) };
  return { left, top: anchor.top - gap - Math.min(size.height, above), maxHeight: above };
}

/**
 * Keeps the floating panel `ref` placed by `anchor()` (read when placed) from its drawn size: before
 * the first paint, and again when the window or the panel's content changes size.
 */
export function useFloatingPlace(
  ref: RefObject<HTMLElement | null>,
  anchor: () => Box | null,
  options: () => FloatingOptions,
  deps: readonly unknown[],
): void {
  const read = useRef({ anchor, options });
  read.current = { anchor, options };
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    const place = () => {
      const at = read.current.anchor();
      if (!at) return;
      // The natural size, whatever height an earlier placement capped it at.
      const border = el.offsetHeight - el.clientHeight;
      const size = { width: el.offsetWidth, height: el.scrollHeight + border };
      const win = { width: window.innerWidth, height: window.innerHeight };
      const p = placeFloating(at, size, win, read.current.options());
      el.style.left = `${p.left}px`;
      el.style.top = `${p.top}px`;
      el.style.maxHeight = `${p.maxHeight}px`;
    };
    place();
    const observer = new ResizeObserver(place);
    for (const child of el.children) observer.observe(child);
    window.addEventListener("resize", place);
    return () => {
      observer.disconnect();
      window.removeEventListener("resize", place);
    };
  }, deps);
}

const CloseMenu = createContext<() => void>(() => {});

/** What choosing an item of the menus inside does besides its action (the ribbon's menus). */
export const MenuCloser = CloseMenu.Provider;

export function PopupMenu({
  x,
  y,
  onClose,
  children,
}: {
  x: number;
  y: number;
  onClose: () => void;
  children: ReactNode;
}) {
  const ref = useRef<HTMLDivElement>(null);
  const close = useRef(onClose);
  close.current = onClose;

  const first = initialMenuPlace(x, y, { width: window.innerWidth, height: window.innerHeight });
  // At the pointer: pulled back inside the window once drawn, and scrolling when taller than it.
  useFloatingPlace(
    ref,
    () => ({ left: first.left, top: first.top, right: first.left, bottom: first.top }),
    () => ({}),
    [x, y],
  );

  useLayoutEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape" && !e.isComposing) {
        e.preventDefault();
        close.current();
      }
    };
    const onPress = (e: PointerEvent) => {
      if (!ref.current?.contains(e.target as Node)) close.current();
    };
    window.addEventListener("keydown", onKey, true);
    window.addEventListener("pointerdown", onPress, true);
    return () => {
      window.removeEventListener("keydown", onKey, true);
      window.removeEventListener("pointerdown", onPress, true);
    };
  }, []);

  return (
    <CloseMenu.Provider value={() => close.current()}>
      <div ref={ref} className="flyout menu" role="menu" style={{ left: first.left, top: first.top }}>
        {children}
      </div>
    </CloseMenu.Provider>
  );
}

export interface FlyoutItemProps {
  icon?: IconKey;
  /** A coloured dot in place of the icon. */
  dot?: string;
  /** A drawing in place of the icon. */
  glyph?: ReactNode;
  /** The font the label is drawn in. */
  labelFont?: string;
  label: string;
  /** The keys shown at the right. */
  keys?: string;
  hint?: string;
  danger?: boolean;
  ai?: boolean;
  disabled?: boolean;
  onSelect: () => void;
}

export function FlyoutItem({
  icon,
  dot,
  glyph,
  labelFont,
  label,
  keys,
  hint,
  danger,
  ai,
  disabled,
  onSelect,
}: FlyoutItemProps) {
  const closeMenu = useContext(CloseMenu);
  const classes = ["flyout-item", danger ? "danger" : "", ai ? "ai" : ""].filter(Boolean).join(" ");
  return (
    <button
      type="button"
      role="menuitem"
      className={classes}
      title={hint}
      disabled={disabled}
      onClick={() => {
        closeMenu();
        onSelect();
      }}
    >
      <span className="flyout-icon">
        {icon && <Icon name={icon} size={16} />}
        {dot && <span className="flyout-dot" style={{ background: dot }} />}
        {glyph}
      </span>
      <span className="flyout-label" style={labelFont ? { fontFamily: labelFont } : undefined}>
        {label}
      </span>
      {keys && <span className="flyout-keys">{keys}</span>}
    </button>
  );
}

export function MenuSeparator() {
  return <div className="flyout-sep" role="separator" />;
}
