// The ribbon's building blocks: buttons, groups, drop-down menus and colour swatches.
import { useLayoutEffect, useRef, type ReactNode } from "react";
import { Icon, type IconKey } from "../ui/icons";
import { MenuCloser, useFloatingPlace } from "../ui/Menu";
import { ribbon, useRibbonState, type RibbonMenuId } from "./ribbonState";

export interface RibbonButtonProps {
  icon: IconKey;
  label?: string;
  /** Hover text and accessible name. */
  title: string;
  pressed?: boolean;
  ai?: boolean;
  disabled?: boolean;
  /** Why the button is disabled, added to its hover text while it is. */
  disabledReason?: string;
  onClick: () => void;
  /** Marks a menu trigger: a chevron follows the label. */
  chevron?: boolean;
  className?: string;
}

export function RibbonButton({
  icon,
  label,
  title,
  pressed,
  ai,
  disabled,
  disabledReason,
  onClick,
  chevron,
  className,
}: RibbonButtonProps) {
  const classes = ["rb-btn", label ? "" : "bare", ai ? "ai" : "", pressed ? "on" : "", className ?? ""]
    .filter(Boolean)
    .join(" ");
  return (
    <button
      type="button"
      className={classes}
      title={disabled && disabledReason ? `${title} — ${disabledReason}` : title}
      aria-label={title}
      aria-pressed={pressed ?? undefined}
      disabled={disabled}
      data-keytip-command=""
      onClick={onClick}
    >
      <Icon name={icon} size={label ? 20 : 18} className="rb-icon" />
      {label && (
        <span className="rb-label">
          {label}
          {chevron && <Icon name="chevronDown" size={10} className="rb-chevron" />}
        </span>
      )}
    </button>
  );
}

export function RibbonGroup({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="rb-group" role="group" aria-label={label}>
      <div className="rb-row">{children}</div>
      <div className="rb-group-label">{label}</div>
    </div>
  );
}

export interface RibbonMenuProps {
  id: RibbonMenuId;
  icon: IconKey;
  label: string;
  title?: string;
  wide?: boolean;
  ai?: boolean;
  disabled?: boolean;
  disabledReason?: string;
  /** Whether choosing an item leaves the menu open. */
  staysOpen?: boolean;
  children: ReactNode;
}

export function RibbonMenu({
  id,
  icon,
  label,
  title,
  wide,
  ai,
  disabled,
  disabledReason,
  staysOpen,
  children,
}: RibbonMenuProps) {
  const open = useRibbonState().menu === id;
  const anchor = useRef<HTMLSpanElement>(null);
  const panel = useRef<HTMLDivElement>(null);
  // Opened by a shortcut or another menu in a narrow window, the trigger comes into view beside it.
  useLayoutEffect(() => {
    if (open) anchor.current?.scrollIntoView({ block: "nearest", inline: "nearest" });
  }, [open]);
  // Below the trigger, from the drop-down's drawn size: moved left at the window's right edge, at
  // most 70 % of the window high, scrolling.
  useFloatingPlace(
    panel,
    () => anchor.current?.getBoundingClientRect() ?? null,
    () => ({ gap: 4, flip: true, maxHeight: window.innerHeight * 0.7 }),
    [open],
  );
  return (
    <span ref={anchor} className="rb-menu" data-menu-trigger="">
      <RibbonButton
        icon={icon}
        label={label}
        title={title ?? label}
        pressed={open}
        ai={ai}
        disabled={disabled}
        disabledReason={disabledReason}
        chevron
        onClick={() => ribbon.toggleMenu(id)}
      />
      {open && (
        <MenuCloser value={staysOpen ? () => {} : () => ribbon.closeMenu()}>
          <div
            ref={panel}
            className={`flyout rb-flyout${wide ? " wide" : ""}`}
            role="menu"
            data-ribbon-menu={id}
          >
            {children}
          </div>
        </MenuCloser>
      )}
    </span>
  );
}

export const SWATCHES = [
  "#E4572E",
  "#F3A712",
  "#4C9F70",
  "#2E86AB",
  "#7B4B94",
  "#E05780",
  "#1F3A5F",
  "#6B7280",
  "#FFFFFF",
  "#FFF4D6",
  "#E3F2EF",
  "#EEF2FF",
];

export function Swatches({ pick, allowNone }: { pick: (color: string) => void; allowNone?: boolean }) {
  return (
    <div className="rb-swatches">
      {SWATCHES.map((c) => (
        <button
          key={c}
          type="button"
          className="rb-swatch"
          title={c}
          aria-label={c}
          style={{ background: c }}
          onClick={() => pick(c)}
        />
      ))}
      {allowNone && (
        <button
          type="button"
          className="rb-swatch none"
          title="없음"
          aria-label="없음"
          onClick={() => pick("transparent")}
        >
          ∅
        </button>
      )}
    </div>
  );
}
