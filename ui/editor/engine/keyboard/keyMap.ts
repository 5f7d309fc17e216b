// Key names of the shortcut texts and the browser key codes they stand for.
export const keyMap: Record<string, number> = {
  Backspace: 8,
  Tab: 9,
  Enter: 13,
  Shift: 16,
  Control: 17,
  Alt: 18,
  CapsLock: 20,
  Esc: 27,
  Spacebar: 32,
  PageUp: 33,
  PageDown: 34,
  End: 35,
  Home: 36,
  Insert: 45,
  Left: 37,
  Up: 38,
  Right: 39,
  Down: 40,
  Del: 46,
  NumLock: 144,
  Cmd: 91,
  CmdFF: 224,
  "`": 192,
  "=": 187,
  "-": 189,
  "/": 191,
  ".": 190,
};
for (let i = 1; i <= 12; i++) keyMap[`F${i}`] = 111 + i;
for (let i = 0; i <= 9; i++) keyMap[String(i)] = 48 + i;
for (let i = 0; i < 26; i++) keyMap[String.fromCharCode(97 + i)] = 65 + i;

/** Key codes of one shortcut alternative ("Control + Up" → [17, 38]); unknown names give none. */
export function shortcutCodes(shortcut: string): number[] {
  return shortcut
    .split("+")
    .map((k) => k.trim())
    .filter(Boolean)
    .map((k) => keyMap[k])
    .filter((c): c is number => c !== undefined);
}

/** Modifier codes first (Control also for Meta), then the key's own code unless already there. */
export function eventCodes(
  e: Pick<KeyboardEvent, "ctrlKey" | "metaKey" | "altKey" | "shiftKey" | "keyCode">,
): number[] {
  const list: number[] = [];
  if (e.ctrlKey || e.metaKey) list.push(keyMap.Control);
  if (e.altKey) list.push(keyMap.Alt);
  if (e.shiftKey) list.push(keyMap.Shift);
  if (!list.includes(e.keyCode)) list.push(e.keyCode);
  return list;
}

/** Same codes regardless of order, each paired with a distinct one. */
export function sameCodes(a: number[], b: number[]): boolean {
  if (a.length !== b.length) return false;
  const rest = [...b];
  for (const c of a) {
    const i = rest.indexOf(c);
    if (i === -1) return false;
    rest.splice(i, 1);
  }
  return true;
}
