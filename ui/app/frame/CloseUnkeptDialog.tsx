// Asked as the window closes when the open map's edits reached neither its file nor a version: the
// window goes only when the user says so.
import { Button } from "../ui/Button";
import { ModalShell } from "../ui/ModalShell";
import { dialogs, useDialogOpen } from "../ui/dialogs";

export const CLOSE_UNKEPT_TITLE = "편집을 남기지 못했습니다";
export const CLOSE_UNKEPT_TEXT =
  "이 맵의 편집을 파일에 저장하지 못했고 버전에도 남기지 못했습니다. 지금 닫으면 이 편집은 사라집니다.";

export function CloseUnkeptDialog({ close }: { close: () => void }) {
  const open = useDialogOpen("closeUnkept");
  if (!open) return null;
  const stay = () => dialogs.close("closeUnkept");
  return (
    <ModalShell title={CLOSE_UNKEPT_TITLE} icon="info" onClose={stay} className="close-unkept">
      <div className="modal-body">
        <p className="lead">{CLOSE_UNKEPT_TEXT}</p>
      </div>
      <div className="modal-foot">
        <Button onClick={close}>편집을 버리고 닫기</Button>
        <Button primary autoFocus onClick={stay}>
          닫지 않기
        </Button>
      </div>
    </ModalShell>
  );
}
