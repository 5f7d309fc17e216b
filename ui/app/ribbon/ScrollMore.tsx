// A ribbon row too wide for the window scrolls sideways; a button shows at each edge where more of
// it lies, and a press brings in the next part. The buttons keep every tab and command in reach of a
// plain click in the smallest window; while key tips show, they bear the arrow keys that turn the row.
import { useEffect, useState, type RefObject } from "react";
import { KEYTIP_TURN } from "../actions/keyTips";
import { Icon } from "../ui/icons";
import { BUTTON_W, edgesOf } from "./rowSight";

type Edges = { start: boolean; end: boolean };

/** Whether the row `scroller` has more to its left and to its right, followed as it scrolls or resizes. */
function useScrollEdges(
  scroller: RefObject<HTMLElement | null>,
  content?: RefObject<HTMLElement | null>,
): Edges {
  const [edges, setEdges] = useState<Edges>({ start: false, end: false });
  useEffect(() => {
    const el = scroller.current;
    if (!el) return;
    const measure = () => {
      const { start, end } = edgesOf(el);
      setEdges((e) => (e.start === start && e.end === end ? e : { start, end }));
    };
    measure();
    // The row's own width follows the window; its content's, the tab shown.
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    if (content?.current) observer.observe(content.current);
    el.addEventListener("scroll", measure, { passive: true });
    return () => {
      observer.disconnect();
      el.removeEventListener("scroll", measure);
    };
  }, [scroller, content]);
  return edges;
}

/** The edge buttons of the row `scroller`, to be drawn over it inside a positioned frame. */
export function ScrollMore({
  scroller,
  content,
  what,
}: {
  scroller: RefObject<HTMLElement | null>;
  content?: RefObject<HTMLElement | null>;
  /** What lies beyond, for the hover text of the left button: "탭" or "명령". */
  what: string;
}) {
  const edges = useScrollEdges(scroller, content);
  const turn = (direction: 1 | -1) => {
    const el = scroller.current;
    if (el) el.scrollLeft += direction * Math.max(BUTTON_W, el.clientWidth - 2 * BUTTON_W);
  };
  return (
    <>
      {edges.start && (
        <button
          type="button"
          className="rb-more start"
          {...{ [KEYTIP_TURN]: "←" }}
          title={`앞쪽 ${what} 보기`}
          aria-label={`앞쪽 ${what} 보기`}
          onClick={() => turn(-1)}
        >
          <Icon name="chevronLeft" size={16} />
        </button>
      )}
      {edges.end && (
        <button
          type="button"
          className="rb-more end"
          {...{ [KEYTIP_TURN]: "→" }}
          title="더 보기"
          aria-label="더 보기"
          onClick={() => turn(1)}
        >
          <Icon name="chevron" size={16} />
        </button>
      )}
    </>
  );
}
