// Binds ribbon buttons and menu items to the action table and to the editor command helpers.
import type { ArglessCommandName } from "../../editor/engine";
import { runEngineCommand, runOnTargets, targetNodes } from "../../editor/commandHelpers";
import { actionById } from "../actions/actions";
import { keysOf, labelWithKeys } from "../actions/keys";
import type { EditingSurfaces } from "./surfaces";

/** Hover text "label (keys)" for a shortcut id, the label alone without keys. */
export const hover = (s: EditingSurfaces, label: string, id?: string) =>
  id ? labelWithKeys(label, id, s.keymap) : label;

/** The keys shown beside a menu item. */
export const keysFor = (s: EditingSurfaces, id: string) => keysOf(id, s.keymap) || undefined;

/** Runs an application action; disabled while the action cannot run. */
export function action(s: EditingSurfaces, id: string): { disabled: boolean; onClick: () => void } {
  const a = actionById(id);
  return {
    disabled: !a?.run || !a.enabled(s.ctx),
    onClick: () => a?.run?.(s.ctx),
  };
}

/** Runs an engine command and gives the keys back to the map. */
export function run(
  s: EditingSurfaces,
  name: ArglessCommandName,
): { disabled: boolean; onClick: () => void } {
  return { disabled: !s.ctx.engine, onClick: () => runEngineCommand(s.ctx, name) };
}

/** Runs a command on the selection (the root when nothing is selected). */
export function onSelection(
  s: EditingSurfaces,
  name: ArglessCommandName,
): { disabled: boolean; onClick: () => void } {
  return { disabled: !s.ctx.engine, onClick: () => runOnTargets(s.ctx, name) };
}

/** Engine copy and paste on the selection (the root when nothing is selected). */
export function clipboard(
  s: EditingSurfaces,
  op: "copy" | "paste",
): { disabled: boolean; onClick: () => void } {
  return {
    disabled: !s.ctx.engine,
    onClick: () => {
      const engine = s.ctx.engine;
      if (!engine || !targetNodes(s.ctx).length) return;
      if (op === "copy") engine.renderer.copy();
      else void engine.renderer.paste();
    },
  };
}

/** A surface call, disabled while the surface is missing. */
export function surface(fn: (() => void) | undefined | false): { disabled: boolean; onClick: () => void } {
  return { disabled: !fn, onClick: () => fn && fn() };
}
