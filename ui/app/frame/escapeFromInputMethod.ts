// ibus-hangul takes Escape as its key to leave Hangul input whenever an editable element has the
// focus, and the map's standing-by editor (the unseen editor holding the keys for a selected topic)
// is one: an Escape on the map would turn Korean input off. While that editor holds the keys, the
// page asks the shell to keep Escape from the input method; the shell hands the press back, and it
// is pressed here on the focused element, as the web view would have.
import { appWindow, isDesktop, type Unlisten } from "../../bridge";
import { isKeySink, KEY_SINK_ATTR } from "../../editor/engine";

/** Follows whether the map's standing-by editor holds the keys and tells the shell; returns the removal. */
export function keepEscapeFromInputMethod(doc: Document = document): () => void {
  if (!isDesktop) return () => {};
  const win = appWindow();
  let told = false;
  const follow = () => {
    const held = isKeySink(doc.activeElement);
    if (held === told) return;
    told = held;
    win.keepEscapeFromInputMethod(held).catch(() => {});
  };
  // The focus moves, or the element holding it starts or stops standing by (it becomes the open
  // editor when a letter is typed, and Escape is then the input method's again).
  const view = doc.defaultView ?? window;
  const afterFocus = () => setTimeout(follow);
  view.addEventListener("focusin", follow, true);
  view.addEventListener("focusout", afterFocus, true);
  const observer = new MutationObserver(follow);
  observer.observe(doc.body, { subtree: true, attributeFilter: [KEY_SINK_ATTR] });

  let stopped = false;
  let unlisten: Unlisten | undefined;
  win
    .onEscapeKept((type) => {
      const target = doc.activeElement ?? doc.body;
      const init = { key: "Escape", code: "Escape", keyCode: 27, which: 27, bubbles: true, cancelable: true };
      target.dispatchEvent(new KeyboardEvent(type, init));
    })
    .then((u) => (stopped ? u() : (unlisten = u)))
    .catch(() => {});
  return () => {
    stopped = true;
    unlisten?.();
    view.removeEventListener("focusin", follow, true);
    view.removeEventListener("focusout", afterFocus, true);
    observer.disconnect();
    if (told) win.keepEscapeFromInputMethod(false).catch(() => {});
  };
}
