// Shown from the moment the window starts closing until it goes: it holds the keyboard and the
// pointer, so no edit is made that the close would not keep. Nothing here calls the close off; the
// close itself does, when the window stays.
import { useDialogOpen } from "../ui/dialogs";
import { useDialogBox } from "../ui/useDialogBox";

export const CLOSING_TEXT = "창을 닫는 중…";

export function ClosingDialog() {
  return useDialogOpen("closing") ? <Closing /> : null;
}

function Closing() {
  const box = useDialogBox(CLOSING_TEXT);
  return (
    <div className="modal-backdrop closing">
      <div className="modal closing" {...box}>
        <p className="closing-text" role="status">
          {CLOSING_TEXT}
        </p>
      </div>
    </div>
  );
}
