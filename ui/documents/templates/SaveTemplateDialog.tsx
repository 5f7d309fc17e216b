// "내 템플릿으로 저장": a name and an optional description for the open map as a template.
import { useState } from "react";
import { Button } from "../../app/ui/Button";
import { ModalShell } from "../../app/ui/ModalShell";

export interface SaveTemplateDialogProps {
  defaultName: string;
  /** Resolves when saved; a rejection leaves the dialog open. */
  onSave: (name: string, desc: string) => Promise<void>;
  onClose: () => void;
}

export default function SaveTemplateDialog({ defaultName, onSave, onClose }: SaveTemplateDialogProps) {
  const [name, setName] = useState(defaultName);
  const [desc, setDesc] = useState("");
  const [busy, setBusy] = useState(false);
  const save = () => {
    if (!name.trim() || busy) return;
    setBusy(true);
    onSave(name.trim(), desc.trim()).then(onClose, () => setBusy(false));
  };
  return (
    <ModalShell title="내 템플릿으로 저장" icon="template" onClose={onClose} className="save-tpl">
      <form
        className="modal-body save-tpl-body"
        onSubmit={(e) => {
          e.preventDefault();
          save();
        }}
      >
        <p className="lead">
          지금 맵의 구성과 레이아웃·테마를 템플릿으로 남겨 두고, 새 맵을 만들 때 고를 수 있어요.
        </p>
        <label className="field">
          <span>이름</span>
          <input className="text-field" autoFocus value={name} onChange={(e) => setName(e.target.value)} />
        </label>
        <label className="field">
          <span>
            설명 <small className="optional">선택</small>
          </span>
          <input
            className="text-field"
            placeholder="예: 우리 팀 주간 회의"
            value={desc}
            onChange={(e) => setDesc(e.target.value)}
          />
        </label>
      </form>
      <div className="modal-foot">
        <Button onClick={onClose}>취소</Button>
        <Button primary disabled={!name.trim() || busy} onClick={save}>
          저장
        </Button>
      </div>
    </ModalShell>
  );
}
