// Several automatic choices may be under way at once (the tab asks again on every settings change);
// only the one asked last may be shown.
export function latestOnly<A extends unknown[], T>(
  run: (...args: A) => Promise<T>,
): (...args: A) => Promise<{ current: true; value: T } | { current: false }> {
  let asked = 0;
  return async (...args) => {
    const mine = ++asked;
    const value = await run(...args);
    return mine === asked ? { current: true, value } : { current: false };
  };
}

/** Enter that commits: not while an input method is composing (a Hangul syllable in progress). */
export function isCommitEnter(e: { key: string; isComposing?: boolean; keyCode?: number }): boolean {
  return e.key === "Enter" && !e.isComposing && e.keyCode !== 229;
}

/** The trimmed text when it differs from the stored value, else null (nothing to commit). */
export function committedText(text: string, stored: string | null | undefined): string | null {
  const t = text.trim();
  return t === (stored ?? "") ? null : t;
}
