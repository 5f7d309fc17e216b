// Fields of the AI settings that commit on leaving or Enter, and only when the trimmed text differs
// from what is stored: the key field (hidden by default) and a plain text field.
import { useEffect, useState } from "react";
import { Icon } from "../../app/ui/icons";
import { committedText, isCommitEnter } from "../latest";

interface CommitProps {
  value: string;
  /** Stores the text; an answer of false (not stored) puts the stored value back in the field. */
  onCommit: (text: string) => Promise<boolean> | void;
  placeholder?: string;
  label: string;
}

function useCommit({ value, onCommit }: CommitProps) {
  const [text, setText] = useState(value);
  // A stored value changed elsewhere (another row's action, a reload) replaces what the field shows.
  useEffect(() => setText(value), [value]);
  const commit = () => {
    const next = committedText(text, value);
    if (next === null) return;
    void Promise.resolve(onCommit(next)).then((stored) => {
      if (stored === false) setText(value);
    });
  };
  return {
    value: text,
    onChange: (e: React.ChangeEvent<HTMLInputElement>) => setText(e.target.value),
    onBlur: commit,
    onKeyDown: (e: React.KeyboardEvent<HTMLInputElement>) => {
      if (isCommitEnter({ key: e.key, isComposing: e.nativeEvent.isComposing, keyCode: e.keyCode })) commit();
    },
  };
}

export function TextField(props: CommitProps) {
  const field = useCommit(props);
  return (
    <input
      className="field"
      type="text"
      aria-label={props.label}
      placeholder={props.placeholder}
      {...field}
    />
  );
}

export function KeyInput(props: Omit<CommitProps, "placeholder"> & { placeholder?: string }) {
  const field = useCommit(props);
  const [shown, setShown] = useState(false);
  return (
    <span className="key-input">
      <input
        className="field"
        type={shown ? "text" : "password"}
        aria-label={props.label}
        autoComplete="off"
        spellCheck={false}
        placeholder={props.placeholder ?? "키를 붙여 넣으세요"}
        {...field}
      />
      <button
        type="button"
        className="icon-btn"
        title={shown ? "숨기기" : "보기"}
        aria-label={shown ? "숨기기" : "보기"}
        onClick={() => setShown((s) => !s)}
      >
        <Icon name={shown ? "eyeOff" : "eye"} size={16} />
      </button>
    </span>
  );
}
