// The trash: deleted maps newest first, each with "되살리기" and a deletion that takes two presses
// (the first arms the button, the second deletes; leaving the armed button disarms it).
import { useEffect, useRef, useState } from "react";
import { api } from "../../bridge";
import { relativeTime } from "../nav/navRules";
import { Button } from "../ui/Button";
import { Icon } from "../ui/icons";
import { ModalShell } from "../ui/ModalShell";
import type { ToastKind } from "../ui/toast";
import { errorText, type TrashEntry } from "./mapHistory";

/** "*" arms the emptying of the whole trash. */
const ALL = "*";

export interface TrashDialogProps {
  onClose: () => void;
  message: (text: string, kind?: ToastKind) => void;
  /** Brings the entry back (and says so); a failure is thrown. */
  onRestore: (key: string) => Promise<unknown>;
}

export default function TrashDialog({ onClose, message, onRestore }: TrashDialogProps) {
  const [entries, setEntries] = useState<TrashEntry[] | null>(null);
  const [armed, setArmed] = useState<string | null>(null);
  const latest = useRef({ message, onRestore });
  latest.current = { message, onRestore };

  const load = () =>
    api.listTrash().then(
      (list) => setEntries(list as unknown as TrashEntry[]),
      (e) => {
        latest.current.message(errorText(e), "error");
        setEntries([]);
      },
    );

  useEffect(() => {
    void load();
  }, []);

  const restore = async (key: string) => {
    try {
      await latest.current.onRestore(key);
    } catch (e) {
      latest.current.message(errorText(e), "error");
    }
    await load();
  };

  const purge = async (key: string | null) => {
    setArmed(null);
    try {
      await api.purgeTrash(key);
    } catch (e) {
      latest.current.message(errorText(e), "error");
    }
    await load();
  };

  const disarm = (key: string) => setArmed((a) => (a === key ? null : a));
  const count = entries?.length ?? 0;
  return (
    <ModalShell title="휴지통" icon="trash" wide onClose={onClose}>
      <p className="dlg-lead">지운 맵은 여기에 남아 있어요. 되살리면 맵 목록으로 돌아갑니다.</p>
      <div className="list-box">
        {entries === null ? (
          <div className="list-empty">불러오는 중…</div>
        ) : entries.length === 0 ? (
          <div className="list-empty">휴지통이 비어 있습니다</div>
        ) : (
          entries.map((e) => (
            <div className="list-row" key={e.key}>
              <Icon name="map" size={16} />
              <div className="lr-main">
                <b>{e.title}</b>
                <span className="muted">
                  주제 {e.nodeCount}개 · {relativeTime(e.deletedAt)} 지움
                </span>
              </div>
              <button type="button" className="btn small" onClick={() => void restore(e.key)}>
                되살리기
              </button>
              <button
                type="button"
                className={"btn small " + (armed === e.key ? "danger" : "subtle")}
                onClick={() => (armed === e.key ? void purge(e.key) : setArmed(e.key))}
                onBlur={() => disarm(e.key)}
              >
                {armed === e.key ? "정말 지우기" : "영구 삭제"}
              </button>
            </div>
          ))
        )}
      </div>
      <div className="modal-foot">
        <span className="muted">영구 삭제한 맵은 버전 기록과 함께 지워져 되살릴 수 없습니다</span>
        <span className="spacer" />
        <Button
          className={armed === ALL ? "danger" : undefined}
          disabled={count === 0}
          onClick={() => (armed === ALL ? void purge(null) : setArmed(ALL))}
          onBlur={() => disarm(ALL)}
        >
          {armed === ALL ? count + "개 모두 영구 삭제" : "휴지통 비우기"}
        </Button>
      </div>
    </ModalShell>
  );
}
