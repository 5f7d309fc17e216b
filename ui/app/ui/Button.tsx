// The shared buttons: a text button (plain or accent) and a square icon button with a hover text.
import type { ButtonHTMLAttributes, ReactNode } from "react";
import { Icon, type IconKey } from "./icons";

type NativeButton = Omit<ButtonHTMLAttributes<HTMLButtonElement>, "type">;

export function Button({
  primary = false,
  className,
  children,
  ...rest
}: NativeButton & { primary?: boolean; children: ReactNode }) {
  const classes = ["btn", primary ? "primary" : "", className ?? ""].filter(Boolean).join(" ");
  return (
    <button type="button" className={classes} {...rest}>
      {children}
    </button>
  );
}

export function IconButton({
  icon,
  label,
  size = 20,
  pressed,
  className,
  ...rest
}: NativeButton & { icon: IconKey; label: string; size?: number; pressed?: boolean }) {
  const classes = ["icon-btn", pressed ? "on" : "", className ?? ""].filter(Boolean).join(" ");
  return (
    <button
      type="button"
      className={classes}
      title={label}
      aria-label={label}
      aria-pressed={pressed}
      {...rest}
    >
      <Icon name={icon} size={size} />
    </button>
  );
}
