// The ribbon's find box: Enter steps through the matching topics with the engine's search, Escape
// clears it and ends the search; the button beside it opens find and replace.
import { forwardRef } from "react";
import { keysOf, type Keymap } from "../actions/keys";
import { Icon } from "../ui/icons";
import { setFindText, useFindText } from "./findText";

/** The engine's search, as the find box uses it. */
export interface MapSearch {
  /** Finds all matches on the first call for a text and goes to the first, then to the next. */
  findNext(text: string): void;
  /** Ends the search and removes the highlights. */
  end(): void;
}

export interface FindBoxProps {
  keymap: Keymap | null | undefined;
  search?: MapSearch | null;
  openReplace: () => void;
}

export const FindBox = forwardRef<HTMLInputElement, FindBoxProps>(function FindBox(
  { keymap, search, openReplace },
  ref,
) {
  const text = useFindText();
  const findKeys = keysOf("find", keymap);
  const replaceKeys = keysOf("replace", keymap);
  return (
    <div className="find-box">
      <Icon name="search" size={16} />
      <input
        ref={ref}
        type="search"
        className="find-input"
        value={text}
        placeholder={findKeys ? `맵에서 찾기 (${findKeys})` : "맵에서 찾기"}
        onChange={(e) => setFindText(e.target.value)}
        onKeyDown={(e) => {
          if (e.nativeEvent.isComposing || e.nativeEvent.keyCode === 229) return;
          if (e.key === "Enter") {
            e.preventDefault();
            const trimmed = text.trim();
            if (trimmed) search?.findNext(trimmed);
          } else if (e.key === "Escape") {
            e.preventDefault();
            setFindText("");
            search?.end();
            e.currentTarget.blur();
          }
        }}
      />
      {text && (
        <button
          type="button"
          className="icon-btn find-replace"
          title={replaceKeys ? `찾아 바꾸기 (${replaceKeys})` : "찾아 바꾸기"}
          aria-label="찾아 바꾸기"
          onClick={openReplace}
        >
          <Icon name="sync" size={16} />
        </button>
      )}
    </div>
  );
});
