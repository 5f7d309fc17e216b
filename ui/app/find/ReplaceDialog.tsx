// Find and replace: counts the topics whose title contains the text, and replaces it in all of
// them as one change that one undo takes back.
import { useMemo, useState } from "react";
import type { MindMap } from "../../editor/engine";
import { Button } from "../ui/Button";
import { ModalShell } from "../ui/ModalShell";
import { showToast } from "../ui/toast";
import { getFindText } from "./findText";
import { countInMap, replaceAllInMap } from "./replaceAll";

export interface ReplaceDialogProps {
  engine: MindMap;
  onClose: () => void;
}

export function ReplaceDialog({ engine, onClose }: ReplaceDialogProps) {
  const [find, setFind] = useState(getFindText);
  const [replacement, setReplacement] = useState("");
  const count = useMemo(() => countInMap(engine, find), [engine, find]);

  const replaceAll = () => {
    if (countInMap(engine, find) === 0) return;
    const n = replaceAllInMap(engine, find, replacement);
    showToast(`${n}곳을 바꿨습니다 · Ctrl+Z 로 되돌리기`);
    onClose();
  };

  return (
    <ModalShell title="찾아 바꾸기" icon="search" onClose={onClose} className="replace-dialog">
      <div className="modal-body replace-fields">
        <label>
          찾을 글자
          <input autoFocus value={find} onChange={(e) => setFind(e.target.value)} />
        </label>
        <label>
          바꿀 글자
          <input
            value={replacement}
            onChange={(e) => setReplacement(e.target.value)}
            onKeyDown={(e) => {
              if (e.key !== "Enter" || e.nativeEvent.isComposing || e.nativeEvent.keyCode === 229) return;
              e.preventDefault();
              if (count > 0) replaceAll();
            }}
          />
        </label>
      </div>
      <div className="modal-foot">
        <span className="replace-count">
          {find ? `주제 ${count}개에서 찾음` : "맵 전체 주제의 제목에서 찾습니다"}
        </span>
        <Button onClick={onClose}>닫기</Button>
        <Button primary disabled={count === 0} onClick={replaceAll}>
          모두 바꾸기
        </Button>
      </div>
    </ModalShell>
  );
}
