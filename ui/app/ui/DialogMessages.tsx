// Messages raised while a dialog is open. The status bar and the error bar lie under the dialog's
// dimmed backdrop (the settings page covers the error bar whole), so what the dialog's actions
// report is shown above the dialog, where the user is looking. Messages from before the dialog
// opened stay where they were.
import { useRef } from "react";
import { useOpenDialog } from "./dialogs";
import { ErrorLine, MessageText } from "./MessageLines";
import { raisedCount, useToasts } from "./toast";

export function DialogMessages() {
  const open = useOpenDialog();
  // A new dialog starts with no messages of its own.
  return open ? <Messages key={open} /> : null;
}

function Messages() {
  const toasts = useToasts();
  const since = useRef(raisedCount()).current;
  const error = toasts.error !== null && toasts.errorSeq > since ? toasts.error : null;
  const message = toasts.message !== null && toasts.messageSeq > since ? toasts.message : null;
  if (!error && !message) return null;
  return (
    <div className="dialog-messages">
      {error && <ErrorLine className="dialog-message error" error={error} />}
      {message && (
        <div className="dialog-message" role="status">
          <MessageText text={message} actionLabel={toasts.action?.label ?? null} />
        </div>
      )}
    </div>
  );
}
