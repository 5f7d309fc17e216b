// What the live nodes, layouts and renderer need from the engine facade; kept as an interface so the
// parts do not import the facade itself.
import type { G, Svg } from "@svgdotjs/svg.js";
import type EventEmitter from "eventemitter3";
import type { Theme } from "../theme/defaultTheme";
import type { Measurer } from "./measurer";
import type { MindMapOptions } from "../facade/options";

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
  emit(event: string, ...args: unknown[]): void;
  on(event: string, fn: (...args: any[]) => void): unknown;
  off(event: string, fn: (...args: any[]) => void): unknown;
  execCommand(name: string, ...args: unknown[]): void;
}

export type EngineEvents = EventEmitter;
