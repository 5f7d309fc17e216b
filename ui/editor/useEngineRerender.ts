// Redraws a component after named engine events and window resizes, at most once per animation
// frame, so overlays follow panning and zooming without redrawing more often than the screen does.
import { useEffect, useReducer } from "react";
import type { EventName, MindMap } from "./engine";

export function useEngineRerender(engine: MindMap | null, events: readonly EventName[]): number {
  const [tick, bump] = useReducer((n: number) => n + 1, 0);
  const key = events.join(",");
  useEffect(() => {
    if (!engine) return;
    let frame = 0;
    const schedule = () => {
      if (frame) return;
      frame = requestAnimationFrame(() => {
        frame = 0;
        bump();
      });
    };
    const names = key.split(",") as EventName[];
    for (const name of names) engine.on(name, schedule);
    window.addEventListener("resize", schedule);
    return () => {
      for (const name of names) engine.off(name, schedule);
      window.removeEventListener("resize", schedule);
      cancelAnimationFrame(frame);
    };
  }, [engine, key]);
  return tick;
}
