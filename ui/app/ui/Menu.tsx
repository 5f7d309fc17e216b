// Menu basics shared by the ribbon's menus and the context menus: a flyout placed inside the window
// that closes on Escape, on a press outside it, or when an item is chosen (before the item acts).
import { createContext, useContext, useLayoutEffect, useRef, type ReactNode } from "react";
import { Icon, type IconKey } from "./icons";

const MENU_MARGIN = 8;
/** The room kept for a menu before its real size is known. */
const MENU_RESERVE_W = 270;
const MENU_RESERVE_H = 40;

interface Size {
  width: number;
  height: number;
}

/** The first placement at the pointer, before the menu is drawn. */
export function initialMenuPlace(x: number, y: number, win: Size): { left: number; top: number } {
  return {
    left: Math.min(x, win.width - MENU_RESERVE_W),
    top: Math.max(MENU_MARGIN, Math.min(y, win.height - MENU_RESERVE_H)),
  };
}

/** The placement once drawn: pulled back inside the window when it overflows at the bottom or right. */
export function settleMenuPlace(place: { left: number; top: number }, menu: Size, win: Size) {
  let { left, top } = place;
  if (top + menu.height > win.height - MENU_MARGIN)
    top = Math.max(MENU_MARGIN, win.height - MENU_MARGIN - menu.height);
  if (left + menu.width > win.width - MENU_MARGIN)
    left = Math.max(MENU_MARGIN, win.width - MENU_MARGIN - menu.width);
  return { left, top };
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

  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    const win = { width: window.innerWidth, height: window.innerHeight };
    const place = settleMenuPlace(initialMenuPlace(x, y, win), el.getBoundingClientRect(), win);
    el.style.left = `${place.left}px`;
    el.style.top = `${place.top}px`;
  }, [x, y]);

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

  const first = initialMenuPlace(x, y, { width: window.innerWidth, height: window.innerHeight });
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
