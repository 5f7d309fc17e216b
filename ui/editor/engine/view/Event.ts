// The event bridge: browser pointer, wheel and key events on the page, the container and the SVG
// become engine events on the one bus, with the button state and drag offsets they need.
import type { MindMap } from "../facade/MindMap";

export class Event {
  isLeftMousedown = false;
  isRightMousedown = false;
  isMiddleMousedown = false;
  mousedownPos = { x: 0, y: 0 };
  mousemovePos = { x: 0, y: 0 };
  mousemoveOffset = { x: 0, y: 0 };
  private unbind: Array<() => void> = [];

  constructor(private mindMap: MindMap) {
    this.bind();
  }

  private on<K extends keyof HTMLElementEventMap>(
    target: EventTarget,
    type: K | string,
    fn: (e: any) => void,
    opts?: AddEventListenerOptions,
  ): void {
    target.addEventListener(type, fn, opts);
    this.unbind.push(() => target.removeEventListener(type, fn, opts));
  }

  private bind(): void {
    const mm = this.mindMap;
    const el = mm.el;
    const svg = mm.svg!.node;
    const win = el.ownerDocument.defaultView ?? window;
    const body = el.ownerDocument.body;
    this.on(body, "mousedown", (e: MouseEvent) => mm.emit("body_mousedown", e));
    this.on(body, "click", (e: MouseEvent) => mm.emit("body_click", e));
    this.on(svg, "click", (e: MouseEvent) => {
      // A click that landed on a node is the node's, not the canvas's.
      if ((e.target as Element).closest?.(".mm-node")) return;
      mm.emit("draw_click", e);
    });
    this.on(svg, "mousedown", (e: MouseEvent) => mm.emit("svg_mousedown", e));
    this.on(svg, "mouseenter", (e: MouseEvent) => mm.emit("svg_mouseenter", e));
    this.on(svg, "mouseleave", (e: MouseEvent) => mm.emit("svg_mouseleave", e));
    this.on(svg, "dblclick", (e: MouseEvent) => {
      if ((e.target as Element).closest?.(".mm-node")) return;
      if (mm.opt.enableDblclickBackToRootNode) mm.renderer.setRootNodeCenter();
    });
    this.on(svg, "contextmenu", (e: MouseEvent) => {
      e.preventDefault();
      if (e.ctrlKey || (e.target as Element).closest?.(".mm-node")) return;
      mm.emit("contextmenu", e);
    });
    this.on(el, "mousedown", (e: MouseEvent) => {
      if (mm.opt.mousedownEventPreventDefault) e.preventDefault();
      if (e.button === 0) this.isLeftMousedown = true;
      else if (e.button === 1) this.isMiddleMousedown = true;
      else if (e.button === 2) this.isRightMousedown = true;
      this.mousedownPos = { x: e.clientX, y: e.clientY };
      mm.emit("mousedown", e, this);
    });
    this.on(win, "mousemove", (e: MouseEvent) => {
      this.mousemovePos = { x: e.clientX, y: e.clientY };
      this.mousemoveOffset = { x: e.clientX - this.mousedownPos.x, y: e.clientY - this.mousedownPos.y };
      mm.emit("mousemove", e, this);
      const panDown = mm.opt.useLeftKeySelectionRightKeyDrag ? this.isRightMousedown : this.isLeftMousedown;
      if (this.isMiddleMousedown || panDown) {
        e.preventDefault();
        mm.emit("drag", e, this);
      }
    });
    this.on(win, "mouseup", (e: MouseEvent) => this.onMouseup(e));
    this.on(
      el,
      "wheel",
      (e: WheelEvent) => {
        e.preventDefault();
        e.stopPropagation();
        const dirs: string[] = [];
        if (e.deltaY < 0) dirs.push("up");
        if (e.deltaY > 0) dirs.push("down");
        if (e.deltaX < 0) dirs.push("left");
        if (e.deltaX > 0) dirs.push("right");
        const check = mm.opt.customCheckIsTouchPad;
        const isTouchPad = check ? !!check(e) : Math.abs(e.deltaY) <= 10;
        mm.emit("mousewheel", e, dirs, this, isTouchPad);
      },
      { passive: false },
    );
    this.on(win, "keyup", (e: KeyboardEvent) => mm.emit("keyup", e));
  }

  /** Also called by a node's release, which does not reach the window. */
  onMouseup(e: MouseEvent): void {
    this.isLeftMousedown = false;
    this.isRightMousedown = false;
    this.isMiddleMousedown = false;
    this.mindMap.emit("mouseup", e, this);
  }

  destroy(): void {
    for (const off of this.unbind) off();
    this.unbind = [];
  }
}
