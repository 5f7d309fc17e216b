// Text rules the start screens share with the map list: the search match (with Hangul initial
// consonants), the relative time of a change and the colour of a map's tile.

const INITIALS = "ㄱㄲㄴㄷㄸㄹㅁㅂㅃㅅㅆㅇㅈㅉㅊㅋㅌㅍㅎ";

export function toHangulInitials(text: string): string {
  let out = "";
  for (const ch of text) {
    const code = ch.codePointAt(0)!;
    out += code >= 0xac00 && code <= 0xd7a3 ? INITIALS[Math.floor((code - 0xac00) / 588)] : ch;
  }
  return out;
}

const ONLY_INITIALS = /^[\u3131-\u314e\s]+$/;

/** Whether a title matches a search: plain containment, or by initial consonants ("ㅅㅁ"). */
export function matchQuery(title: string, query: string): boolean {
  const q = query.trim().toLowerCase();
  if (!q) return true;
  const t = title.toLowerCase();
  if (t.includes(q)) return true;
  if (!ONLY_INITIALS.test(q)) return false;
  return toHangulInitials(t).replace(/\s/g, "").includes(q.replace(/\s/g, ""));
}

const dateText = (d: Date) => `${d.getFullYear()}. ${d.getMonth() + 1}. ${d.getDate()}.`;

export function relativeTime(t: number, now = Date.now()): string {
  const s = (now - t) / 1000;
  if (s < 60) return "방금 전";
  if (s < 3600) return `${Math.floor(s / 60)}분 전`;
  if (s < 86400) return `${Math.floor(s / 3600)}시간 전`;
  if (s < 604800) return `${Math.floor(s / 86400)}일 전`;
  return dateText(new Date(t));
}

const TILE_COLORS = ["#C8553D", "#2E86AB", "#D99A00", "#3C8D5A", "#7A5BA8", "#D1495B", "#1F7A8C", "#5465C0"];

export function tileColor(title: string): string {
  let h = 0;
  for (const ch of title) h = (Math.imul(h, 31) + ch.charCodeAt(0)) >>> 0;
  return TILE_COLORS[h % TILE_COLORS.length];
}
