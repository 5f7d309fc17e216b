// A text field of the properties panel that holds its edit locally and writes it when left. While it
// has the focus, a rebuild of the panel from the node keeps what is being typed; the panel keys it by
// the node's uid, so an edit always lands on the node it began on, even when the selection moved
// before the field was left. Before another map opens or the map closes, the field is left, so what
// was typed is written into the map it was typed for; a save asked for meanwhile takes the text
// typed so far, the field staying open.
import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { holdPendingEdit, tellHeldTyping, type TypedField } from "../../editor/pendingEdits";

export interface EditFieldProps {
  /** The value the node holds now, as the field shows it. */
  shown: string;
  /**
   * Called on leaving when the text differs from what the field showed when it took the focus.
   * Returning false puts the shown value back (the value was refused).
   */
  onCommit(text: string, shownAtFocus: string): boolean | void;
  field?: string;
  /**
   * The topic's field that the text is written to: while it is typed in, a change to that field from
   * elsewhere is overruled (and kept in a version), since the typed text replaces it.
   */
  writes?: TypedField;
  multiline?: boolean;
  rows?: number;
  placeholder?: string;
  /** Enter (without Shift, outside a Korean composition) leaves the field. */
  enterLeaves?: boolean;
  className?: string;
  label?: string;
  id?: string;
}

export function EditField(p: EditFieldProps) {
  const [text, setText] = useState(p.shown);
  const focused = useRef(false);
  const atFocus = useRef(p.shown);
  const latest = useRef({ text, onCommit: p.onCommit, writes: p.writes });
  latest.current = { text, onCommit: p.onCommit, writes: p.writes };

  useEffect(() => {
    if (!focused.current) setText(p.shown);
  }, [p.shown]);

  // The panel is rebuilt around another node while this field still has the focus: the typed text
  // goes to the node it was typed for.
  useEffect(
    () => () => {
      const { text: t, onCommit } = latest.current;
      const shown = atFocus.current;
      if (focused.current && t !== shown) queueMicrotask(() => onCommit(t, shown));
    },
    [],
  );

  // Native focus and blur rather than React's, which listen for focusin and focusout: WebKitGTK
  // sends no focusin for a date field.
  const el = useRef<HTMLInputElement & HTMLTextAreaElement>(null);
  const shownNow = useRef(p.shown);
  shownNow.current = p.shown;
  useEffect(() => {
    const input = el.current;
    if (!input) return;
    let release: (() => void) | null = null;
    const onFocus = () => {
      if (focused.current) return;
      focused.current = true;
      atFocus.current = latest.current.text;
      release = holdPendingEdit({
        write: () => input.blur(),
        // A save asked for while typing (Ctrl+S): the text so far is written, the field stays as it
        // is, and leaving it later writes only what changes after.
        take: () => {
          const t = input.value;
          if (t !== atFocus.current && latest.current.onCommit(t, atFocus.current) !== false)
            atFocus.current = t;
        },
        typing: () => (latest.current.text !== atFocus.current ? (latest.current.writes ?? null) : null),
        holdsTyped: () => latest.current.text !== atFocus.current,
      });
    };
    const onBlur = () => {
      release?.();
      release = null;
      if (!focused.current) return;
      focused.current = false;
      const { text: t, onCommit } = latest.current;
      if (t !== atFocus.current && onCommit(t, atFocus.current) === false) setText(shownNow.current);
      tellHeldTyping();
    };
    input.addEventListener("focus", onFocus);
    input.addEventListener("blur", onBlur);
    return () => {
      release?.();
      input.removeEventListener("focus", onFocus);
      input.removeEventListener("blur", onBlur);
    };
  }, []);
  const onChange = (value: string) => {
    setText(value);
    latest.current = { ...latest.current, text: value };
    tellHeldTyping();
  };
  const onKeyDown = (e: KeyboardEvent<HTMLInputElement | HTMLTextAreaElement>) => {
    if (!p.enterLeaves || e.key !== "Enter" || e.shiftKey || e.nativeEvent.isComposing || e.keyCode === 229)
      return;
    e.preventDefault();
    e.currentTarget.blur();
  };
  const common = {
    value: text,
    placeholder: p.placeholder,
    "data-field": p.field,
    "aria-label": p.label ?? p.placeholder,
    className: p.className,
    ref: el,
    onKeyDown,
  };
  return p.multiline ? (
    <textarea {...common} rows={p.rows ?? 1} onChange={(e) => onChange(e.target.value)} />
  ) : (
    <input {...common} id={p.id} type="text" onChange={(e) => onChange(e.target.value)} />
  );
}
