// The version history of the open map: the kept versions on the left, a read-only outline of the
// chosen one on the right, and the buttons that keep the current state or bring a version back.
import { useEffect, useRef, useState } from "react";
import { api } from "../../bridge";
import type { NodeRecord } from "../../editor/engine";
import { stripHtml } from "../../editor/outlineText";
import { absoluteTime, relativeTime } from "../nav/navRules";
import { Button } from "../ui/Button";
import { ModalShell } from "../ui/ModalShell";
import type { ToastKind } from "../ui/toast";
import { errorText, type StoredDoc, type VersionEntry } from "./mapHistory";

export const PREVIEW_BUDGET = 300;
export const SNAPSHOT_FAILED_TEXT = "버전을 남기지 못했습니다: ";

export interface VersionsDialogProps {
  mapId: string;
  onClose: () => void;
  onRestore: (doc: StoredDoc) => void;
  /** Keeps the map as the window shows it as a version: true when one was written. */
  keepNow: () => Promise<boolean>;
  message: (text: string, kind?: ToastKind) => void;
}

/** One list item per node, depth first, while the shared budget lasts. */
export function VersionOutline({
  node,
  depth = 0,
  budget,
}: {
  node: NodeRecord;
  depth?: number;
  budget: { left: number };
}) {
  if (budget.left <= 0) return null;
  budget.left--;
  // Only a rich node's text is markup; a plain "a<b" is the text itself.
  const raw = typeof node.data?.text === "string" ? node.data.text : "";
  const text = stripHtml(raw, node.data?.richText === true).trim() || "(빈 주제)";
  const children = Array.isArray(node.children) ? node.children : [];
  return (
    <li>
      <span className={"ot-t d" + Math.min(depth, 3)}>{text}</span>
      {children.length > 0 && (
        <ul>
          {children.map((c, i) => (
            <VersionOutline key={i} node={c} depth={depth + 1} budget={budget} />
          ))}
        </ul>
      )}
    </li>
  );
}

/** What was read of one version: the document, or why it could not be read. */
type Preview = { ts: number; doc: StoredDoc } | { ts: number; failed: string };

export default function VersionsDialog({ mapId, onClose, onRestore, keepNow, message }: VersionsDialogProps) {
  const [versions, setVersions] = useState<VersionEntry[] | null>(null);
  const [selected, setSelected] = useState<number | null>(null);
  const [read, setRead] = useState<Preview | null>(null);
  const latest = useRef({ message });
  latest.current = { message };

  // A selection stays; with none yet (also after the first version is kept) the newest is chosen.
  const load = () =>
    api.listVersions(mapId).then(
      (list) => {
        const entries = list as unknown as VersionEntry[];
        setVersions(entries);
        if (entries.length) setSelected((s) => s ?? entries[0].ts);
      },
      () => setVersions([]),
    );

  useEffect(() => {
    setVersions(null);
    void load();
    // A rename moves the versions with the map; the list is read again under the new id.
  }, [mapId]);

  useEffect(() => {
    if (selected === null) return;
    let current = true;
    api.readVersion(mapId, selected).then(
      (doc) => current && setRead({ ts: selected, doc: doc as StoredDoc }),
      (e) => {
        if (!current) return;
        setRead({ ts: selected, failed: errorText(e) });
        latest.current.message(errorText(e), "error");
      },
    );
    return () => {
      current = false;
    };
  }, [mapId, selected]);

  // The preview and the restore follow the selected row only: what was read of another row (the
  // one before, while this one is still being read) is neither shown nor restored.
  const shown = read !== null && read.ts === selected ? read : null;
  const preview = shown && "doc" in shown ? shown.doc : null;
  const root = preview?.mindMap?.root;
  return (
    <ModalShell title="버전 기록" icon="history" wide className="versions" onClose={onClose}>
      <p className="dlg-lead">
        저장할 때 10분마다 이전 상태가 자동으로 남고(최근 50개), Ctrl+S 를 누르면 바로 남습니다.
      </p>
      <div className="ver-body">
        <div className="ver-list">
          {versions === null ? (
            <div className="list-empty">불러오는 중…</div>
          ) : versions.length === 0 ? (
            <div className="list-empty">아직 남은 버전이 없습니다</div>
          ) : (
            versions.map((v) => (
              <button
                type="button"
                key={v.ts}
                className={"ver-item" + (v.ts === selected ? " on" : "")}
                aria-pressed={v.ts === selected}
                onClick={() => setSelected(v.ts)}
              >
                <b>{absoluteTime(v.ts)}</b>
                <span className="muted">
                  {relativeTime(v.ts)} · 주제 {v.nodeCount}개
                </span>
              </button>
            ))
          )}
        </div>
        <div className="ver-preview">
          {root ? (
            <ul className="outline-tree">
              <VersionOutline node={root} budget={{ left: PREVIEW_BUDGET }} />
            </ul>
          ) : shown && "failed" in shown ? (
            <div className="list-empty">이 버전을 읽지 못했습니다</div>
          ) : selected !== null && !shown ? (
            <div className="list-empty">불러오는 중…</div>
          ) : (
            <div className="list-empty">왼쪽에서 버전을 고르면 내용을 보여 줍니다</div>
          )}
        </div>
      </div>
      <div className="modal-foot">
        <Button
          onClick={() => {
            // Said kept only once the version is on disk (a full disk keeps none). What is kept is
            // what the window shows, also where the file could not be written.
            const say = (text: string, kind?: ToastKind) => latest.current.message(text, kind);
            void keepNow()
              .then(
                (kept) =>
                  kept === true
                    ? say("지금 상태를 버전으로 남겼습니다")
                    : say(SNAPSHOT_FAILED_TEXT + "맵 파일이 없습니다", "error"),
                (e) => say(SNAPSHOT_FAILED_TEXT + errorText(e), "error"),
              )
              .then(() => load());
          }}
        >
          지금 버전 남기기
        </Button>
        <span className="spacer" />
        <Button
          primary
          disabled={!preview}
          onClick={() => {
            if (!preview) return;
            onRestore(preview);
            onClose();
          }}
        >
          이 버전으로 되돌리기
        </Button>
      </div>
    </ModalShell>
  );
}
