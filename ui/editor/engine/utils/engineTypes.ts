// What the live nodes, layouts and renderer need from the engine facade; kept as an interface so the
// parts do not import the facade itself.
import type { G, Svg } from "@svgdotjs/svg.js";
import type { Theme } from "../theme/defaultTheme";
import type { Measurer } from "./measurer";
import type { MindMapOptions } from "../facade/options";
import type { CommandName, EngineCommands } from "../facade/commands";
import type { EngineEvents, EventListener, EventName } from "../facade/events";

export interface ViewLike {
  scale: number;
  x: number;
  y: number;
}

export interface EngineContext {
  opt: MindMapOptions;
  width: number;
  height: number;
  svg: Svg | null;
  draw: G | null;
  lineDraw: G | null;
  nodeDraw: G | null;
  associativeLineDraw: G | null;
  otherDraw: G | null;
  themeConfig: Theme;
  measurer: Measurer;
  view: ViewLike;
  emit<K extends EventName>(event: K, ...args: EngineEvents[K]): void;
  on<K extends EventName>(event: K, fn: EventListener<K>, ctx?: unknown): void;
  off<K extends EventName>(event: K, fn?: EventListener<K>): void;
  execCommand<K extends CommandName>(name: K, ...args: EngineCommands[K]): void;
}
