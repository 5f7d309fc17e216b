// The due date of the properties panel: a text entry that reads the usual ways of writing a date
// ("2026-12-25", "20261225", "2026. 12. 25.") and a month picker beside it. WebKitGTK's own date
// field has no calendar and keeps taking digits into its year, so typed dates were lost there.
import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { CalendarDays, ChevronLeft, ChevronRight } from "lucide-react";
import { useFloatingPlace } from "../ui/Menu";
import { EditField } from "./EditField";
import { dueText, monthWeeks, parseDueDate } from "./dueDate";
import { dueDateParts } from "../../editor/filter/nodeFilter";

export const BAD_DUE_DATE = "날짜를 알아보지 못했습니다. 2026-12-25처럼 적어 주세요";
const WEEKDAYS = ["일", "월", "화", "수", "목", "금", "토"];

export interface DueDateFieldProps {
  id?: string;
  /** The stored due date ("YYYY-MM-DD") or "". */
  due: string;
  /** Stores a due date in its stored form, or "" to clear it. */
  write: (due: string) => void;
}

export function DueDateField({ id, due, write }: DueDateFieldProps) {
  const [error, setError] = useState<string | null>(null);
  const [picking, setPicking] = useState(false);
  const button = useRef<HTMLButtonElement>(null);
  // A date stored by any means (the picker, the clear button, undo) answers the earlier message.
  useEffect(() => setError(null), [due]);
  const pick = (value: string) => {
    setError(null);
    setPicking(false);
    write(value);
    button.current?.focus();
  };
  return (
    <>
      <div className="props-due-entry">
        <EditField
          id={id}
          field="due"
          label="마감일"
          placeholder="2026-12-25"
          enterLeaves
          shown={due}
          onCommit={(text) => {
            const typed = text.trim();
            const value = typed === "" ? "" : parseDueDate(typed);
            // What cannot be read stays in the field with the reason, and nothing is stored.
            if (value === null) {
              setError(BAD_DUE_DATE);
              return;
            }
            setError(null);
            write(value);
            // The field shows the date as stored.
            return value === text ? undefined : false;
          }}
        />
        <button
          ref={button}
          type="button"
          className={picking ? "icon-btn on" : "icon-btn"}
          title="달력에서 고르기"
          aria-label="달력에서 고르기"
          aria-expanded={picking}
          onClick={() => setPicking((p) => !p)}
        >
          <CalendarDays size={16} strokeWidth={1.5} aria-hidden />
        </button>
      </div>
      {error && (
        <p className="props-due-error" role="alert">
          {error}
        </p>
      )}
      {picking && button.current && (
        <DueCalendar
          anchor={button.current}
          due={due}
          onPick={pick}
          onClose={() => {
            setPicking(false);
            button.current?.focus();
          }}
        />
      )}
    </>
  );
}

interface DueCalendarProps {
  anchor: HTMLElement;
  due: string;
  onPick: (due: string) => void;
  onClose: () => void;
}

/** A month of days under the button, kept inside the window; Escape or a press outside closes it. */
function DueCalendar({ anchor, due, onPick, onClose }: DueCalendarProps) {
  const now = new Date();
  const today = dueText(now.getFullYear(), now.getMonth() + 1, now.getDate());
  const start = dueDateParts(due) ?? { y: now.getFullYear(), m: now.getMonth() + 1 };
  const [month, setMonth] = useState({ y: start.y, m: start.m });
  const ref = useRef<HTMLDivElement>(null);
  const close = useRef(onClose);
  close.current = onClose;

  // Its right edge at the button's, below it or above it when there is more room there; placed
  // again when a month of more or fewer weeks changes its height, or the window its size.
  useFloatingPlace(
    ref,
    () => {
      const a = anchor.getBoundingClientRect();
      const width = ref.current?.offsetWidth ?? 0;
      return { left: a.right - width, top: a.top, right: a.right, bottom: a.bottom };
    },
    () => ({ gap: 4, flip: true }),
    [anchor],
  );
  useLayoutEffect(() => {
    if (ref.current) ref.current.style.visibility = "visible";
  }, []);

  useLayoutEffect(() => {
    const first =
      ref.current?.querySelector<HTMLButtonElement>(".due-day.on") ??
      ref.current?.querySelector<HTMLButtonElement>(".due-day.today");
    first?.focus();
    const onKey = (e: KeyboardEvent) => {
      if (e.key === "Escape" && !e.isComposing) {
        e.preventDefault();
        e.stopPropagation();
        close.current();
      }
    };
    const onPress = (e: PointerEvent) => {
      const target = e.target as Node;
      if (!ref.current?.contains(target) && !anchor.contains(target)) close.current();
    };
    window.addEventListener("keydown", onKey, true);
    window.addEventListener("pointerdown", onPress, true);
    return () => {
      window.removeEventListener("keydown", onKey, true);
      window.removeEventListener("pointerdown", onPress, true);
    };
  }, [anchor]);

  const step = (by: number) =>
    setMonth(({ y, m }) => {
      const i = y * 12 + (m - 1) + by;
      return { y: Math.floor(i / 12), m: (i % 12) + 1 };
    });
  // On the page's top layer: inside the panel it would be drawn under the ribbon.
  return createPortal(
    <div
      ref={ref}
      className="flyout due-calendar"
      role="dialog"
      aria-label="마감일 고르기"
      style={{ left: 0, top: 0, visibility: "hidden" }}
    >
      <div className="due-calendar-head">
        <button type="button" className="icon-btn" aria-label="이전 달" onClick={() => step(-1)}>
          <ChevronLeft size={16} strokeWidth={1.5} aria-hidden />
        </button>
        <b aria-live="polite">{`${month.y}년 ${month.m}월`}</b>
        <button type="button" className="icon-btn" aria-label="다음 달" onClick={() => step(1)}>
          <ChevronRight size={16} strokeWidth={1.5} aria-hidden />
        </button>
      </div>
      <div className="due-calendar-grid" role="grid">
        {WEEKDAYS.map((w) => (
          <span key={w} className="due-weekday" role="columnheader">
            {w}
          </span>
        ))}
        {monthWeeks(month.y, month.m)
          .flat()
          .map((d, i) => {
            if (d === null) return <span key={`-${i}`} />;
            const value = dueText(month.y, month.m, d);
            const cls = ["due-day", value === due ? "on" : "", value === today ? "today" : ""];
            return (
              <button
                key={value}
                type="button"
                className={cls.filter(Boolean).join(" ")}
                data-date={value}
                aria-label={`${month.y}년 ${month.m}월 ${d}일`}
                aria-pressed={value === due}
                onClick={() => onPick(value)}
              >
                {d}
              </button>
            );
          })}
      </div>
    </div>,
    document.body,
  );
}
