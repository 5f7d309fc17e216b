// The lines that carry the application's messages (ui/toast): the last error, which stays until the
// user closes it, and the last message, with its action. The error bar, the status bar and the
// messages above an open dialog show them alike, each in a place of its own.
import { useLayoutEffect, useRef, useState, type RefObject } from "react";
import { Icon } from "./icons";
import { closeError, runToastAction } from "./toast";

/** The error with its close button; `className` is the place's own (the bar or a dialog's line). */
export function ErrorLine({ error, className }: { error: string; className: string }) {
  return (
    <div className={className} role="alert">
      <Icon name="info" size={16} />
      <span className="error-text">{error}</span>
      <button type="button" className="icon-btn" title="닫기" aria-label="닫기" onClick={closeError}>
        <Icon name="close" size={14} />
      </button>
    </div>
  );
}

/** Whether the text of `ref` is cut at its end; followed as its place narrows or widens. */
function useCut(ref: RefObject<HTMLElement | null>, text: string): boolean {
  const [cut, setCut] = useState(false);
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    const check = () => setCut(el.scrollWidth > el.clientWidth);
    check();
    const observer = new ResizeObserver(check);
    observer.observe(el);
    return () => observer.disconnect();
  }, [ref, text]);
  return cut;
}

/**
 * The message with its tick and, when it has one, its action's button; laid out by the place. A
 * message cut short by a narrow place has the whole of it as its hover text.
 */
export function MessageText({ text, actionLabel }: { text: string; actionLabel: string | null }) {
  const ref = useRef<HTMLSpanElement>(null);
  const cut = useCut(ref, text);
  return (
    <>
      <Icon name="tick" size={16} className="status-tick" />
      <span ref={ref} className="status-text" title={cut ? text : undefined}>
        {text}
      </span>
      {actionLabel && (
        <button type="button" className="link-btn" onClick={runToastAction}>
          {actionLabel}
        </button>
      )}
    </>
  );
}
