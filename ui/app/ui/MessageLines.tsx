// The lines that carry the application's messages (ui/toast): the last error, which stays until the
// user closes it, and the last message, with its action. The error bar, the status bar and the
// messages above an open dialog show them alike, each in a place of its own.
import { Icon } from "./icons";
import { closeError, runToastAction } from "./toast";

/** The error with its close button; `className` is the place's own (the bar or a dialog's line). */
export function ErrorLine({ error, className }: { error: string; className: string }) {
  return (
    <div className={className} role="alert">
      <Icon name="info" size={16} />
      <span className="error-text">{error}</span>
      <button type="button" className="icon-btn" title="닫기" aria-label="닫기" onClick={closeError}>
        <Icon name="close" size={14} />
      </button>
    </div>
  );
}

/** The message with its tick and, when it has one, its action's button; laid out by the place. */
export function MessageText({ text, actionLabel }: { text: string; actionLabel: string | null }) {
  return (
    <>
      <Icon name="tick" size={16} className="status-tick" />
      <span className="status-text">{text}</span>
      {actionLabel && (
        <button type="button" className="link-btn" onClick={runToastAction}>
          {actionLabel}
        </button>
      )}
    </>
  );
}
