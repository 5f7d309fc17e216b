// Moving the view while a drag holds the pointer at a container edge, so the map comes in from
// that side; shared by rectangle selection and node dragging.
import type { MindMap } from "../facade/MindMap";

export class EdgePan {
  private timer: ReturnType<typeof setTimeout> | null = null;

  constructor(private mindMap: MindMap) {}

  /**
   * Runs the step, then moves the view for every edge the pointer (container coordinates) is at,
   * telling `shift` how far, and repeats every 20 ms until the pointer moves or `stop` is called.
   */
  run(x: number, y: number, step: () => void, shift: (dx: number, dy: number) => void): void {
    this.stop();
    step();
    const { selectTranslateLimit: limit, selectTranslateStep: px } = this.mindMap.opt;
    const { width, height } = this.mindMap;
    let dx = 0;
    let dy = 0;
    if (x <= limit) dx = px;
    else if (x >= width - limit) dx = -px;
    if (y <= limit) dy = px;
    else if (y >= height - limit) dy = -px;
    if (!dx && !dy) return;
    this.mindMap.view.translateXY(dx, dy);
    shift(dx, dy);
    this.timer = this.mindMap.scheduler.setTimeout(() => this.run(x, y, step, shift), 20);
  }

  stop(): void {
    this.mindMap.scheduler.clearTimeout(this.timer);
    this.timer = null;
  }
}
