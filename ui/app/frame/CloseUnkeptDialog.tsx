// Asked as the window closes when edits (of the open map, or of a map left with its save failing)
// reached neither the map's file nor a version: the window goes only when the user says so.
import { Button } from "../ui/Button";
import { ModalShell } from "../ui/ModalShell";
import { dialogs, useDialogOpen } from "../ui/dialogs";

export const CLOSE_UNKEPT_TITLE = "편집을 남기지 못했습니다";
export const CLOSE_UNKEPT_TEXT =
  "이 맵의 편집을 파일에 저장하지 못했고 버전에도 남기지 못했습니다. 지금 닫으면 이 편집은 사라집니다.";

/** The question's text: the open map's edits alone are "this map's"; maps left earlier are named. */
export function closeUnkeptText(titles: readonly string[], openTitle: string | null): string {
  if (titles.length === 0 || (titles.length === 1 && titles[0] === openTitle)) return CLOSE_UNKEPT_TEXT;
  return (
    titles.map((t) => "'" + t + "'").join(", ") +
    " 맵의 편집을 파일에 저장하지 못했고 버전에도 남기지 못했습니다. 지금 닫으면 이 편집은 사라집니다."
  );
}

export function CloseUnkeptDialog({
  close,
  unkept,
}: {
  close: () => void;
  /** The titles of the maps whose edits were kept nowhere, and the open map's. */
  unkept: () => { titles: readonly string[]; openTitle: string | null };
}) {
  const open = useDialogOpen("closeUnkept");
  if (!open) return null;
  const { titles, openTitle } = unkept();
  const stay = () => dialogs.close("closeUnkept");
  return (
    <ModalShell title={CLOSE_UNKEPT_TITLE} icon="info" onClose={stay} className="close-unkept">
      <div className="modal-body">
        <p className="lead">{closeUnkeptText(titles, openTitle)}</p>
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
