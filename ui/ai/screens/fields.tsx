// Fields of the AI settings that commit on leaving or Enter, and only when the trimmed text differs
// from what is stored: the key field (hidden by default) and a plain text field.
import { createContext, useContext, useEffect, useMemo, useRef, useState } from "react";
import { Icon } from "../../app/ui/icons";
import { committedText, isCommitEnter } from "../latest";

interface CommitProps {
  value: string;
  /** Stores the text; an answer of false (not stored) puts the stored value back in the field. */
  onCommit: (text: string) => Promise<boolean> | void;
  placeholder?: string;
  label: string;
}

/**
 * The fields of one screen whose typed text may not be stored yet. A button pressed right after
 * typing runs before the field's own commit has been stored (or, where the press takes no focus,
 * before the field has left at all): its action first commits every field and waits for that.
 */
export class Drafts {
  private commits = new Set<() => Promise<unknown>>();

  register(commit: () => Promise<unknown>): () => void {
    this.commits.add(commit);
    return () => this.commits.delete(commit);
  }

  /** Commits what every field shows; settles once each commit has been stored or refused. */
  async flush(): Promise<void> {
    await Promise.allSettled([...this.commits].map((commit) => commit()));
  }
}

export const DraftsContext = createContext<Drafts | null>(null);

function useCommit({ value, onCommit }: CommitProps) {
  const [text, setText] = useState(value);
  const latest = useRef({ text, value, onCommit });
  latest.current = { text, value, onCommit };
  // The commit under way and its text, so that leaving the field and a button's flush store it once.
  const pending = useRef<{ text: string; done: Promise<unknown> } | null>(null);
  // A stored value changed elsewhere (another row's action, a reload) replaces what the field shows.
  useEffect(() => {
    pending.current = null;
    setText(value);
  }, [value]);
  const commit = useMemo(
    () => (): Promise<unknown> => {
      const { text, value, onCommit } = latest.current;
      const next = committedText(text, value);
      if (next === null) return Promise.resolve();
      if (pending.current?.text === next) return pending.current.done;
      const done = Promise.resolve(onCommit(next)).then((stored) => {
        if (stored === false) {
          pending.current = null;
          setText(latest.current.value);
        }
      });
      pending.current = { text: next, done };
      return done;
    },
    [],
  );
  const drafts = useContext(DraftsContext);
  useEffect(() => drafts?.register(commit), [drafts, commit]);
  return {
    value: text,
    onChange: (e: React.ChangeEvent<HTMLInputElement>) => {
      latest.current.text = e.target.value;
      setText(e.target.value);
    },
    onBlur: () => void commit(),
    onKeyDown: (e: React.KeyboardEvent<HTMLInputElement>) => {
      if (isCommitEnter({ key: e.key, isComposing: e.nativeEvent.isComposing, keyCode: e.keyCode }))
        void commit();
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
