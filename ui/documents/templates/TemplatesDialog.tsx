// "새 맵 만들기": the full gallery with the user's own templates, which can be deleted here.
import { useEffect, useRef, useState } from "react";
import { api } from "../../bridge";
import { Button } from "../../app/ui/Button";
import { Icon } from "../../app/ui/icons";
import { ModalShell } from "../../app/ui/ModalShell";
import type { TemplateRecord } from "./builtinTemplates";
import { TemplateGrid } from "./TemplateGrid";
import { readUserTemplates, withoutTemplate, type UserTemplates } from "./userTemplates";
import { writeUserTemplates } from "./writeUserTemplates";

export interface TemplatesDialogProps {
  onPick: (tpl: TemplateRecord) => void;
  onClose: () => void;
  /** Opens the AI dialog; the button is disabled while the application has none. */
  onAi?: () => void;
}

export default function TemplatesDialog({ onPick, onClose, onAi }: TemplatesDialogProps) {
  const [user, setUser] = useState<UserTemplates>({ stored: [], records: [] });
  const latest = useRef(user);
  latest.current = user;
  useEffect(() => {
    let live = true;
    api.getUserTemplates().then(
      (v) => live && setUser(readUserTemplates(v)),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, []);

  const onDelete = (tpl: TemplateRecord) => {
    const next = readUserTemplates(withoutTemplate(latest.current.stored, tpl.id));
    setUser(next);
    // The card stays gone until the dialog opens again, even when the write fails.
    writeUserTemplates(next.stored).catch(() => undefined);
  };

  return (
    <ModalShell title="새 맵 만들기" icon="plus" wide onClose={onClose} className="templates-dialog">
      <div className="modal-body">
        <TemplateGrid onPick={onPick} userTemplates={user.records} onDeleteUser={onDelete} />
      </div>
      <div className="modal-foot tpl-foot">
        <span className="tpl-hint">Ctrl+N 으로 빈 맵을 바로 만들 수 있습니다</span>
        <Button onClick={onAi} disabled={!onAi}>
          <Icon name="sparkle" size={16} />
          AI로 만들기
        </Button>
      </div>
    </ModalShell>
  );
}
