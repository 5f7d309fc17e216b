// Binds ribbon buttons and menu items to the action table and to the editor command helpers.
import type { ArglessCommandName } from "../../editor/engine";
import { isOutlineShown } from "../../editor/outline/outlineToggle";
import { runEngineCommand, runOnTargets, targetNodes } from "../../editor/commandHelpers";
import { actionById } from "../actions/actions";
import { keysOf, labelWithKeys } from "../actions/keys";
import type { EditingSurfaces } from "./surfaces";

/** Hover text "label (keys)" for a shortcut id, the label alone without keys. */
export const hover = (s: EditingSurfaces, label: string, id?: string) =>
  id ? labelWithKeys(label, id, s.keymap) : label;

/** The keys shown beside a menu item. */
export const keysFor = (s: EditingSurfaces, id: string) => keysOf(id, s.keymap) || undefined;

type Bound = { disabled: boolean; disabledReason?: string; onClick: () => void };

/**
 * Why the commands on the map's topics rest: the outline view hides the map, and the selection
 * they would act on with it. Null while the map shows. The ribbon draws again when it switches.
 */
export function topicCommandsRest(s: EditingSurfaces): string | null {
  if (!isOutlineShown()) return null;
  const keys = keysOf("outline", s.keymap);
  return `개요 보기에서는 쓸 수 없습니다. 맵 보기로 돌아가세요${keys ? ` (${keys})` : ""}`;
}

/** A binding disabled, with the reason, while the outline view hides the map. */
function restingUnderOutline(s: EditingSurfaces, bound: Bound): Bound {
  const reason = topicCommandsRest(s);
  return reason ? { ...bound, disabled: true, disabledReason: reason } : bound;
}

/** Runs an application action; disabled while the action cannot run. */
export function action(s: EditingSurfaces, id: string): Bound {
  const a = actionById(id);
  const bound = {
    disabled: !a?.run || !a.enabled(s.ctx),
    onClick: () => a?.run?.(s.ctx),
  };
  return a?.onDrawnMap ? restingUnderOutline(s, bound) : bound;
}

/** Commands on the whole map's history, which the outline view shows as well. */
const WHOLE_MAP: readonly ArglessCommandName[] = ["BACK", "FORWARD"];

/** Runs an engine command and gives the keys back to the map. */
export function run(s: EditingSurfaces, name: ArglessCommandName): Bound {
  const bound = { disabled: !s.ctx.engine, onClick: () => runEngineCommand(s.ctx, name) };
  return WHOLE_MAP.includes(name) ? bound : restingUnderOutline(s, bound);
}

/** Runs a command on the selection (the root when nothing is selected). */
export function onSelection(s: EditingSurfaces, name: ArglessCommandName): Bound {
  return restingUnderOutline(s, { disabled: !s.ctx.engine, onClick: () => runOnTargets(s.ctx, name) });
}

/** A menu or button on the map's selection, by hand: disabled without an engine or under the outline. */
export function onTopics(s: EditingSurfaces): { disabled: boolean; disabledReason?: string } {
  const { disabled, disabledReason } = restingUnderOutline(s, { disabled: !s.ctx.engine, onClick: () => {} });
  return { disabled, disabledReason };
}

/** Engine copy and paste on the selection (the root when nothing is selected). */
export function clipboard(s: EditingSurfaces, op: "copy" | "paste"): Bound {
  return restingUnderOutline(s, {
    disabled: !s.ctx.engine,
    onClick: () => {
      const engine = s.ctx.engine;
      if (!engine || !targetNodes(s.ctx).length) return;
      if (op === "copy") engine.renderer.copy();
      else void engine.renderer.paste();
    },
  });
}

/** A surface call, disabled while the surface is missing. */
export function surface(fn: (() => void) | undefined | false): { disabled: boolean; onClick: () => void } {
  return { disabled: !fn, onClick: () => fn && fn() };
}
