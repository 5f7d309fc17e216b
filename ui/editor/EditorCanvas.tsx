// The stage the mind-map engine draws into. The engine is made once the stage has a size, and told
// to resize whenever the stage changes size, at most once per animation frame. It is made without
// drawing its default map: at start-up a map usually opens into it at once, and drawing the default
// one first only delays that. Whoever takes the engine draws it when no map comes.
import { useEffect, useRef } from "react";
import { createMindMapEngine } from "./createMindMapEngine";
import type { MindMap } from "./engine";
import { DEFAULT_FONT, findMapTheme } from "./themes/mapThemes";
import { buildThemeConfig } from "./themes/themeConfig";

export function EditorCanvas({ onEngine }: { onEngine: (engine: MindMap) => () => void }) {
  const stage = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const el = stage.current;
    if (!el) return;
    let engine: MindMap | null = null;
    let undo: (() => void) | null = null;
    let frame = 0;
    const ensure = () => {
      if (engine || el.clientWidth <= 0 || el.clientHeight <= 0) return;
      engine = createMindMapEngine(el, buildThemeConfig(findMapTheme("dancheong"), DEFAULT_FONT), {
        renderOnInit: false,
      });
      undo = onEngine(engine);
    };
    const observer = new ResizeObserver(() => {
      if (!engine) return ensure();
      cancelAnimationFrame(frame);
      frame = requestAnimationFrame(() => {
        if (el.clientWidth > 0 && el.clientHeight > 0) engine?.resize();
      });
    });
    observer.observe(el);
    // Made at the next frame rather than at once: the page shows the hidden window first, and a
    // map's drawing is only painted once the window shows.
    frame = requestAnimationFrame(ensure);
    return () => {
      observer.disconnect();
      cancelAnimationFrame(frame);
      undo?.();
      engine?.destroy();
    };
  }, [onEngine]);
  return (
    <div
      ref={stage}
      className="bm-stage"
      data-testid="stage"
      style={{ flex: 1, alignSelf: "stretch", minHeight: 0, position: "relative", overflow: "hidden" }}
    />
  );
}
