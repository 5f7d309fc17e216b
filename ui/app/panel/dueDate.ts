// Due dates typed by hand: the forms people write a date in, read into the "YYYY-MM-DD" text the map
// stores, and the days of a month for the picker. Plain calendar days, never times (a time would be
// read in UTC and move the day west of Greenwich).

const pad = (n: number) => String(n).padStart(2, "0");

/** "YYYY-MM-DD" of a calendar day (month 1–12). */
export function dueText(y: number, m: number, d: number): string {
  return `${String(y).padStart(4, "0")}-${pad(m)}-${pad(d)}`;
}

/** The number of days in month `m` (1–12) of year `y`. */
export function daysInMonth(y: number, m: number): number {
  return new Date(Date.UTC(y, m, 0)).getUTCDate();
}

// "20261225"; "2026-12-25", "2026.12.25", "2026/12/25" and "2026. 12. 25." (the Korean way, spaces
// and a last dot allowed), with one- or two-digit months and days.
const COMPACT = /^(\d{4})(\d{2})(\d{2})$/;
const SEPARATED = /^(\d{4})\s*[-./]\s*(\d{1,2})\s*[-./]\s*(\d{1,2})\s*\.?$/;

/** The stored form of a typed date, or null when the text is no real calendar day. */
export function parseDueDate(text: string): string | null {
  const t = text.trim();
  const match = COMPACT.exec(t) ?? SEPARATED.exec(t);
  if (!match) return null;
  const [y, m, d] = [Number(match[1]), Number(match[2]), Number(match[3])];
  if (y < 1 || m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m)) return null;
  return dueText(y, m, d);
}

/**
 * The picker's weeks of month `m` of year `y`, Sunday first: each cell the day of the month, or
 * null before the first and after the last.
 */
export function monthWeeks(y: number, m: number): (number | null)[][] {
  const first = new Date(Date.UTC(y, m - 1, 1)).getUTCDay();
  const cells: (number | null)[] = [...Array<null>(first).fill(null)];
  for (let d = 1; d <= daysInMonth(y, m); d++) cells.push(d);
  while (cells.length % 7 !== 0) cells.push(null);
  const weeks: (number | null)[][] = [];
  for (let i = 0; i < cells.length; i += 7) weeks.push(cells.slice(i, i + 7));
  return weeks;
}
