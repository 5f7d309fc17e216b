// The frame every dialog shares: a dimmed backdrop, the box with its head (icon, title, close) and
// the dialog's own content. Escape or a press on the backdrop closes it; the head moves it. It holds
// the keyboard while it is open.
import { useEffect, useRef, type ReactNode } from "react";
import { Icon, type IconKey } from "./icons";
import { useDialogBox } from "./useDialogBox";

export interface ModalShellProps {
  title: string;
  icon?: IconKey;
  onClose: () => void;
  children?: ReactNode;
  wide?: boolean;
  className?: string;
}

export function ModalShell({ title, icon, onClose, children, wide = false, className }: ModalShellProps) {
  // The latest close handler, so the key listener is installed once per dialog.
  const close = useRef(onClose);
  close.current = onClose;
  const box = useDialogBox(title);
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== "Escape" || e.isComposing || e.keyCode === 229) return;
      e.preventDefault();
      close.current();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  const classes = ["modal", wide ? "wide" : "", className ?? ""].filter(Boolean).join(" ");
  return (
    <div
      className="modal-backdrop"
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) onClose();
      }}
    >
      <div className={classes} {...box}>
        <div className="modal-head">
          {icon && (
            <span className={icon === "sparkle" ? "modal-badge ai" : "modal-badge"}>
              <Icon name={icon} size={20} />
            </span>
          )}
          <h2 className="modal-title">{title}</h2>
          <button
            type="button"
            className="icon-btn modal-close"
            title="닫기 (Esc)"
            aria-label="닫기"
            onClick={onClose}
          >
            <Icon name="close" size={16} />
          </button>
        </div>
        {children}
      </div>
    </div>
  );
}
