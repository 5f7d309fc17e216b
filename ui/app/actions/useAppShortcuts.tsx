// The application's key handling for the page's lifetime: the dispatcher over the action table and
// the shortcut list it opens. Surfaces the page does not have yet stay out of the context, so their
// shortcuts are disabled rather than doing something else.
import { useCallback, useEffect, useRef, useState } from "react";
import { actionById, type ActionContext } from "./actions";
import { installKeyDispatcher } from "./dispatcher";
import type { Keymap } from "./keys";
import { isOutlineShown } from "../../editor/outline/outlineToggle";
import { isRibbonTab, ribbon } from "../ribbon/ribbonState";
import { dialogs, useDialogOpen } from "../ui/dialogs";
import { ShortcutListDialog } from "./ShortcutListDialog";

/** The shortcut list as the page's one dialog, so that every surface (keys, menus, ribbon) opens the same. */
export const shortcutList = {
  open: () => dialogs.open("shortcuts"),
  close: () => dialogs.close("shortcuts"),
};

export function useAppShortcuts(
  ctx: Omit<ActionContext, "openShortcutList">,
  keymap: Keymap | null | undefined,
  options: { paused?: () => boolean; onEditKeys?: () => void } = {},
) {
  const open = useDialogOpen("shortcuts");
  const latest = useRef({ ctx, keymap, options });
  latest.current = { ctx, keymap, options };
  // One context object whose members read the latest props, so the listener is installed once.
  const [live] = useState<ActionContext>(
    () =>
      new Proxy({} as ActionContext, {
        get: (_t, key: string) =>
          key === "openShortcutList" ? shortcutList.open : latest.current.ctx[key as keyof typeof ctx],
        has: (_t, key: string) => key === "openShortcutList" || key in latest.current.ctx,
      }),
  );
  useEffect(() => {
    return installKeyDispatcher({
      ctx: live,
      keymap: () => latest.current.keymap,
      paused: () => latest.current.options.paused?.() ?? false,
      mapHidden: isOutlineShown,
      // The page's container, whose class React does not manage, so a re-render keeps the key tips.
      root: () => document.getElementById("root"),
      showRibbonTab: (tab) => {
        if (isRibbonTab(tab)) ribbon.showTab(tab);
      },
      closeMenus: () => latest.current.ctx.closeMenus?.(),
    });
  }, [live]);
  /** Runs an action of the table as its key would, for the surfaces that name actions by id. */
  const runAction = useCallback(
    (id: string) => {
      const action = actionById(id);
      if (action?.run && action.enabled(live)) action.run(live);
    },
    [live],
  );
  const editKeys = options.onEditKeys;
  const dialog = open ? (
    <ShortcutListDialog
      keymap={keymap}
      onClose={shortcutList.close}
      onEditKeys={
        editKeys &&
        (() => {
          shortcutList.close();
          editKeys();
        })
      }
    />
  ) : null;
  return { dialog, runAction };
}
