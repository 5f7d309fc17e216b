// Key texts ("Ctrl+Shift+K"): read from a key press's physical key code, so that the Korean
// keyboard layout and Caps Lock do not change which shortcut a press means; compared in one
// normal form, so that "shift+ctrl+k" in a key map matches Ctrl+Shift+K.
import { SHORTCUTS, type Shortcut } from "./shortcuts";

/** Shortcut id to key text; an absent id uses its default. */
export type Keymap = Readonly<Record<string, string>>;

const NAMED_CODES: Record<string, string> = {
  Equal: "=",
  Minus: "-",
  Period: ".",
  Comma: ",",
  BracketRight: "]",
  BracketLeft: "[",
  Backslash: "\\",
  Space: "Space",
  Enter: "Enter",
  Tab: "Tab",
  Delete: "Delete",
  Backspace: "Backspace",
  Escape: "Esc",
  ArrowUp: "↑",
  ArrowDown: "↓",
  ArrowLeft: "←",
  ArrowRight: "→",
  NumpadAdd: "=",
  NumpadSubtract: "-",
};

function keyNameOfCode(code: string): string {
  let m = /^Key([A-Z])$/.exec(code);
  if (m) return m[1];
  m = /^(?:Digit|Numpad)([0-9])$/.exec(code);
  if (m) return m[1];
  if (/^F([1-9]|1[0-2])$/.test(code)) return code;
  return NAMED_CODES[code] ?? "";
}

export type KeyPress = Pick<KeyboardEvent, "code" | "key" | "ctrlKey" | "altKey" | "shiftKey">;

/**
 * Key text of a press; empty for a modifier alone or a key without a name. Only Control counts as
 * Ctrl: on this desktop Meta is the Super key, which belongs to the desktop, not to the page.
 */
export function keyTextOf(e: KeyPress): string {
  if (["Control", "Shift", "Alt", "Meta"].includes(e.key)) return "";
  const key = keyNameOfCode(e.code);
  if (!key) return "";
  const parts: string[] = [];
  if (e.ctrlKey) parts.push("Ctrl");
  if (e.altKey) parts.push("Alt");
  if (e.shiftKey) parts.push("Shift");
  parts.push(key);
  return parts.join("+");
}

/** Normal form: Ctrl, Alt, Shift (those present) and the key, joined by "+". */
export function normalizeKeys(text: string): string {
  const parts = String(text)
    .split("+")
    .map((p) => p.trim())
    .filter(Boolean);
  if (!parts.length) return "";
  let key = parts.pop()!;
  if (key.length === 1) key = key.toUpperCase();
  const mods = new Set(parts.map((p) => p.toLowerCase()));
  const out: string[] = [];
  if (mods.has("ctrl")) out.push("Ctrl");
  if (mods.has("alt")) out.push("Alt");
  if (mods.has("shift")) out.push("Shift");
  out.push(key);
  return out.join("+");
}

export function sameKeys(a: string, b: string): boolean {
  return normalizeKeys(a) === normalizeKeys(b);
}

/** Current keys of a shortcut: the key map's entry, else the default, else empty. */
export function keysOf(id: string, keymap: Keymap | null | undefined): string {
  const mapped = keymap?.[id];
  if (typeof mapped === "string") return mapped;
  return SHORTCUTS.find((s) => s.id === id)?.keys ?? "";
}

/** Every key text that runs a shortcut: its current keys, then the engine's further fixed keys. */
export function allKeysOf(shortcut: Shortcut, keymap: Keymap | null | undefined): string[] {
  const keys = keysOf(shortcut.id, keymap);
  return [...(keys ? [keys] : []), ...(shortcut.moreKeys ?? [])];
}

/** "굵게 (Ctrl+B)", or the label alone when the shortcut has no keys. */
export function labelWithKeys(label: string, id: string, keymap: Keymap | null | undefined): string {
  const keys = keysOf(id, keymap);
  return keys ? `${label} (${keys})` : label;
}

/** One text per shortcut whose keys an earlier shortcut in the table already has. */
export function keyConflicts(
  keymap: Keymap | null | undefined,
  table: readonly Shortcut[] = SHORTCUTS,
): string[] {
  const out: string[] = [];
  const seen: { norm: string; shortcut: Shortcut }[] = [];
  for (const s of table) {
    for (const keys of allKeysOf(s, keymap)) {
      const norm = normalizeKeys(keys);
      const earlier = seen.find((x) => x.norm === norm);
      if (earlier) out.push(`${keys}: ${earlier.shortcut.label} · ${s.label}`);
      seen.push({ norm, shortcut: s });
    }
  }
  return out;
}

// The 19 initial consonants in syllable order.
const INITIALS = "ㄱㄲㄴㄷㄸㄹㅁㅂㅃㅅㅆㅇㅈㅉㅊㅋㅌㅍㅎ";

/** Each Hangul syllable replaced by its initial consonant; other characters kept. */
export function hangulInitials(text: string): string {
  let out = "";
  for (const ch of text) {
    const code = ch.charCodeAt(0);
    out += code >= 0xac00 && code <= 0xd7a3 ? INITIALS[Math.floor((code - 0xac00) / 588)] : ch;
  }
  return out;
}

/** Search rule of the shortcut list and the key-map editor: substring, or initial consonants. */
export function matchesSearch(query: string, text: string): boolean {
  const q = query.trim().toLowerCase();
  if (!q || text.toLowerCase().includes(q)) return true;
  if (!/^[ㄱ-ㅎ\s]+$/.test(q)) return false;
  return hangulInitials(text).replace(/\s/g, "").includes(q.replace(/\s/g, ""));
}

/** The user's key map as stored in `prefs.keymap`; entries that are not text are left out. */
export function keymapFromSettings(settings: { prefs?: unknown }): Keymap | null {
  const prefs = settings.prefs;
  const map = prefs && typeof prefs === "object" ? (prefs as Record<string, unknown>).keymap : undefined;
  if (!map || typeof map !== "object" || Array.isArray(map)) return null;
  return Object.fromEntries(
    Object.entries(map).filter((e): e is [string, string] => typeof e[1] === "string"),
  );
}
