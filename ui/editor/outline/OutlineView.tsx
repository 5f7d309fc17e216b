// The open map as an indented list of text fields: one row per topic, typed like a text outline.
// Edits go to the session's working copy, which writes them back into the map as one step.
import { useEffect, useLayoutEffect, useMemo, useReducer, useRef, useState } from "react";
import { Icon } from "../../app/ui/icons";
import { isComposingKey, type MindMap } from "../engine";
import { stripHtml } from "../outlineText";
import { flattenRows, newOutlineUid, type OutlineOp, type OutlineRow } from "./outlineOps";
import { OutlineSession } from "./outlineSession";

export interface OutlineViewProps {
  engine: MindMap;
  /** Grows on every change of the map's data or selection. */
  revision: number;
  /** The open map's id; a pending edit is never written into another map. */
  mapId: () => string | null;
  onClose: () => void;
}

const HINT = "Enter 같은 단계 · Tab 들여쓰기 · Shift+Tab 내어쓰기 · Alt+↑↓ 순서 · 빈 줄 Backspace 삭제";

export function OutlineView({ engine, revision, mapId, onClose }: OutlineViewProps) {
  const [session] = useState(() => new OutlineSession(engine, mapId));
  const [, redraw] = useReducer((n: number) => n + 1, 0);
  const [folded, setFolded] = useState<ReadonlySet<string>>(() => new Set());
  const focused = useRef(false);
  const pendingFocus = useRef<{ uid: string; caret: "start" | "end" } | null>(null);
  const listRef = useRef<HTMLDivElement>(null);

  useEffect(() => session.subscribe(redraw), [session]);
  // Leaving the outline writes a pending change back at once.
  useEffect(() => {
    session.attach();
    return () => session.close();
  }, [session]);
  // A new revision of the map replaces the copy only while nobody types in it.
  useEffect(() => {
    if (focused.current || session.pending) return;
    session.reload();
    redraw();
  }, [revision, session]);

  const rows = useMemo(() => flattenRows(session.copy, folded), [session.copy, folded]);

  useLayoutEffect(() => {
    const want = pendingFocus.current;
    if (!want) return;
    pendingFocus.current = null;
    const field = listRef.current?.querySelector<HTMLInputElement>(
      `input[data-uid="${CSS.escape(want.uid)}"]`,
    );
    if (!field) return;
    field.focus();
    const at = want.caret === "start" ? 0 : field.value.length;
    field.setSelectionRange(at, at);
  });

  const focusRow = (uid: string | undefined, caret: "start" | "end" = "end") => {
    if (!uid) return;
    pendingFocus.current = { uid, caret };
    redraw();
  };

  const toggleFold = (uid: string) =>
    setFolded((old) => {
      const next = new Set(old);
      if (!next.delete(uid)) next.add(uid);
      return next;
    });

  const onKeyDown = (e: React.KeyboardEvent<HTMLInputElement>, row: OutlineRow, i: number) => {
    if (isComposingKey(e.nativeEvent) || e.nativeEvent.isComposing) return;
    const uid = row.node.data.uid ?? "";
    const hasChildren = (row.node.children?.length ?? 0) > 0;
    const run = (op: OutlineOp, focus: string | undefined = uid) => {
      if (session.apply(op)) focusRow(focus);
      return true;
    };
    let handled = false;
    if (e.key === "Enter" && !e.shiftKey && !e.ctrlKey && !e.altKey) {
      const newUid = newOutlineUid();
      const asChild = !row.parent || (hasChildren && !folded.has(uid));
      handled = run({ kind: "enter", uid, newUid, asChild }, newUid);
    } else if (e.key === "Tab" && !e.ctrlKey && !e.altKey) {
      if (e.shiftKey) handled = run({ kind: "outdent", uid });
      else {
        const siblings = row.parent?.children ?? [];
        const prev = siblings[siblings.indexOf(row.node) - 1]?.data.uid;
        if (prev && folded.has(prev)) toggleFold(prev);
        handled = run({ kind: "indent", uid });
      }
    } else if (e.key === "ArrowUp" || e.key === "ArrowDown") {
      const dir = e.key === "ArrowUp" ? -1 : 1;
      if (e.altKey) {
        if (session.apply({ kind: "swap", uid, dir })) {
          focusRow(uid);
          e.preventDefault();
        }
        return;
      }
      focusRow(rows[i + dir]?.node.data.uid);
      handled = true;
    } else if (e.key === "Backspace" && e.currentTarget.value === "" && row.parent) {
      const above = rows[i - 1]?.node.data.uid;
      if (session.apply({ kind: "remove", uid })) {
        focusRow(above);
        e.preventDefault();
      }
      return;
    } else if (e.key === "Escape") {
      e.preventDefault();
      onClose();
      return;
    }
    // These keys never reach the browser: Tab never leaves the outline.
    if (handled || e.key === "Tab") e.preventDefault();
  };

  return (
    <div
      className="outline-view"
      onFocus={() => (focused.current = true)}
      onBlur={(e) => {
        if (e.currentTarget.contains(e.relatedTarget as Node | null)) return;
        focused.current = false;
        session.caretIn(null);
      }}
    >
      <div className="outline-head">
        <Icon name="tree" />
        <b className="outline-title">개요 보기</b>
        <span className="outline-hint">{HINT}</span>
        <button type="button" className="btn outline-back" onClick={onClose}>
          맵으로 돌아가기 <kbd>Ctrl+Shift+O</kbd>
        </button>
      </div>
      <div className="outline-list" ref={listRef}>
        {rows.map((row, i) => {
          const uid = row.node.data.uid ?? "";
          const count = row.node.children?.length ?? 0;
          const isFolded = folded.has(uid);
          return (
            <div
              key={uid || i}
              className={`outline-row depth-${Math.min(row.depth, 4)}`}
              style={{ paddingLeft: 16 + 24 * row.depth }}
            >
              <button
                type="button"
                tabIndex={-1}
                className={`outline-bullet${count ? " has-children" : ""}`}
                title={count ? (isFolded ? "펼치기" : "접기") : undefined}
                onMouseDown={(e) => e.preventDefault()}
                onClick={() => count && toggleFold(uid)}
              >
                {count ? (isFolded ? "▸" : "▾") : "•"}
              </button>
              <input
                className="outline-field"
                data-uid={uid}
                value={stripHtml(String(row.node.data.text ?? ""), row.node.data.richText === true)}
                placeholder={row.parent ? "주제" : "중심 주제"}
                onFocus={() => session.caretIn(uid)}
                onChange={(e) => session.apply({ kind: "text", uid, text: e.target.value })}
                onKeyDown={(e) => onKeyDown(e, row, i)}
              />
              {isFolded && count > 0 && <span className="outline-folded">+{count}</span>}
            </div>
          );
        })}
      </div>
    </div>
  );
}
