// The zoom controls' view of the map: read and follow the scale, set it, step it, fit the map.
import type { MindMap } from "../../editor/engine";

export interface ZoomControl {
  scale(): number;
  /** Follows the scale; returns the removal. */
  onScale(handler: (scale: number) => void): () => void;
  setScale(scale: number): void;
  zoomIn(): void;
  zoomOut(): void;
  fit(): void;
}

export function engineZoom(engine: MindMap): ZoomControl {
  return {
    scale: () => engine.view.scale,
    onScale(handler) {
      const h = (s: number) => handler(s);
      engine.on("scale", h);
      return () => engine.off("scale", h);
    },
    setScale: (s) => engine.view.setScale(s),
    zoomIn: () => engine.view.enlarge(),
    zoomOut: () => engine.view.narrow(),
    fit: () => engine.view.fit(),
  };
}
