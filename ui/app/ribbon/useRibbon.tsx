// The ribbon's composition: it fills the action context's ribbon, find and menu members and hands
// the frame its tab row pieces, command strip, context menus and the status bar's hooks.
import { useEffect, useRef, type MouseEvent, type ReactNode } from "react";
import { startRelationLine } from "../../editor/commandHelpers";
import { useOutlineShown } from "../../editor/outline/outlineToggle";
import { startPresentation } from "../../editor/presentation";
import type { MindMap } from "../../editor/engine";
import type { ActionContext } from "../actions/actions";
import type { Keymap } from "../actions/keys";
import { contextMenu, installCanvasMenus, type ContextMenuKind } from "../contextMenu/contextMenuState";
import { ContextMenus } from "../contextMenu/ContextMenus";
import { clearNodeFilter, installNodeFilter, useNodeFilter } from "../filter/filterState";
import { ReplaceDialog } from "../find/ReplaceDialog";
import { host } from "../startup";
import { dialogs, useDialogOpen } from "../ui/dialogs";
import { DocControls, mapSearchOf, RibbonStrip, RibbonTabs } from "./Ribbon";
import { ribbon, useRibbonState } from "./ribbonState";
import type { EditingSurfaces } from "./surfaces";

/** The ribbon's members of the action context. */
type RibbonMembers = "toggleRibbon" | "focusFind" | "openReplace" | "openExportMenu" | "closeMenus";

export interface RibbonParts {
  ctx: ActionContext;
  tabs: ReactNode;
  controls: ReactNode;
  strip: ReactNode;
  /** Context menus and the replace dialog, above the frame. */
  layers: ReactNode;
  /** The replace dialog is open. */
  dialogOpen: boolean;
  status: {
    onContextMenu: (e: MouseEvent) => void;
    onLayoutClick: () => void;
    filter: { label: string; clear: () => void } | null;
  };
}

const openAt = (kind: ContextMenuKind) => (e: MouseEvent) => {
  e.preventDefault();
  contextMenu.open({ kind, x: e.clientX, y: e.clientY });
};

export function useRibbon(
  base: Omit<ActionContext, RibbonMembers>,
  hasMap: boolean,
  keymap: Keymap | null | undefined,
  more: Omit<EditingSurfaces, "ctx" | "keymap"> = {},
): RibbonParts {
  const engine: MindMap | null = base.engine;
  const findRef = useRef<HTMLInputElement>(null);
  const replaceOpen = useDialogOpen("replace");
  const { expanded } = useRibbonState();
  const outlineShown = useOutlineShown();
  const filter = useNodeFilter();

  useEffect(() => {
    if (!engine) return;
    const stopMenus = installCanvasMenus(engine, () => ribbon.closeMenu());
    const stopFilter = installNodeFilter(engine, {
      id: () => host.snapshot.openMap?.id ?? null,
      subscribe: (l) => host.subscribe(l),
    });
    return () => {
      stopMenus();
      stopFilter();
    };
  }, [engine]);

  const ctx: ActionContext = {
    // The editor's own helpers, unless the application brings its own surfaces for them.
    startPresentation: () => startPresentation(engine),
    startRelationLine: () => startRelationLine(base),
    ...base,
    toggleRibbon: () => ribbon.toggleExpanded(),
    focusFind: () => {
      const input = findRef.current;
      if (!input) return;
      input.focus();
      input.select();
    },
    openReplace: () => {
      if (engine) dialogs.open("replace");
    },
    openExportMenu: () => ribbon.showMenu("file", "export"),
    closeMenus: () => {
      ribbon.closeMenu();
      contextMenu.close();
    },
  };
  const s: EditingSurfaces = {
    openDocumentsFolder: () => void host.openDocumentsFolder(),
    ...more,
    ctx,
    keymap,
  };
  const onRibbonMenu = openAt("ribbon");
  return {
    ctx,
    tabs: <RibbonTabs s={s} hasMap={hasMap} onContextMenu={onRibbonMenu} />,
    controls: hasMap ? (
      <DocControls
        ref={findRef}
        s={s}
        saveAgain={() => void host.saveCurrentMap()}
        search={mapSearchOf(engine)}
      />
    ) : null,
    strip: <RibbonStrip s={s} hasMap={hasMap} outlineShown={outlineShown} onContextMenu={onRibbonMenu} />,
    layers: (
      <>
        <ContextMenus s={s} hasMap={hasMap} outlineShown={outlineShown} ribbonExpanded={expanded} />
        {replaceOpen && engine && <ReplaceDialog engine={engine} onClose={() => dialogs.close("replace")} />}
      </>
    ),
    dialogOpen: replaceOpen && !!engine,
    status: {
      onContextMenu: openAt("status"),
      onLayoutClick: () => ribbon.showMenu("format", "layout"),
      filter: filter ? { label: filter.label, clear: clearNodeFilter } : null,
    },
  };
}
