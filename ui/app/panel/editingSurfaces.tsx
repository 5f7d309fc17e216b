// Composition of the editing surfaces around the stage: the side panel (properties or chat), the mini
// toolbar and the ghost buttons, and the action-table members that open them. The application adds
// these to its frame and action context in a few lines.
import type { ReactNode } from "react";
import type { MapSummary } from "../../bridge";
import {
  runEngineCommand,
  setIconLevel,
  setStyleOnTargets,
  targetNodes,
  toggleBold,
  toggleSticker,
  type EditorHost,
} from "../../editor/commandHelpers";
import type { MindMap } from "../../editor/engine";
import { findMapTheme } from "../../editor/themes/mapThemes";
import type { Keymap } from "../actions/keys";
import { GhostButtons } from "../overlays/GhostButtons";
import { Minibar, type AiChoice } from "../overlays/Minibar";
import { useHostState } from "../useHostState";
import { PropertiesPanel } from "./PropertiesPanel";
import { SidePanel } from "./SidePanel";
import { openPanelField, sidePanel, toggleChatPanel, useSidePanel, type PanelField } from "./sidePanel";

/** What the surfaces need from surfaces built elsewhere; each is optional until it exists. */
export interface SurfaceHooks {
  openAiDialog?(): void;
  /** Runs a node AI action on the selection. */
  runNodeAi?(choice: Exclude<AiChoice, "chat">): void;
  aiBusy?: boolean;
  /** Opens the node context menu at a page point. */
  openNodeMenu?(x: number, y: number): void;
  /** The AI chat panel's content. */
  chat?: ReactNode;
  /** The outline view is shown instead of the map. */
  outline?: boolean;
}

/** The action-table members of the side panel. */
export function panelActions(host: EditorHost, hasMap: () => boolean, hooks: SurfaceHooks) {
  return {
    togglePropertiesPanel: () => sidePanel.toggleProperties(),
    openPanelField: (field: PanelField) => openPanelField(field, () => targetNodes(host)),
    toggleChatPanel: (show?: boolean) => toggleChatPanel(hasMap(), hooks.openAiDialog, show),
  };
}

interface SurfaceProps {
  engine: MindMap | null;
  keymap: Keymap | null;
  host: EditorHost;
  hooks: SurfaceHooks;
}

/** The side panel, when a map is open and the panel is on; null otherwise. */
export function useSidePanelContent({ engine, keymap, hooks }: SurfaceProps): ReactNode {
  const state = useSidePanel();
  const hasMap = useHostState((d) => d.openMap !== null);
  if (!hasMap || !state.open || !engine) return null;
  const props = <SelectionProperties engine={engine} hooks={hooks} />;
  return <SidePanel side={state.side} keymap={keymap} props={props} chat={hooks.chat} />;
}

/** The properties of the selected topic (the root when none is), following every change of the map. */
function SelectionProperties({ engine, hooks }: { engine: MindMap; hooks: SurfaceHooks }) {
  useHostState((d) => d.revision);
  const openMapId = useHostState((d) => d.openMap?.id ?? null);
  const themeId = useHostState((d) => d.themeChoice.id);
  const mapList = useHostState((d) => d.mapList);
  if (openMapId === null) return null;
  const selected = engine.renderer.activeNodeList[0] ?? null;
  const node = selected ?? engine.renderer.root ?? null;
  return (
    <PropertiesPanel
      node={node}
      rootFallback={!selected && !!node}
      run={(name, ...args) => engine.execCommand(name, ...args)}
      findNode={(uid) => engine.renderer.findNodeByUid(uid) ?? null}
      branchColors={findMapTheme(themeId).palette.branches}
      mapList={mapList as MapSummary[]}
      openMapId={openMapId}
      ai={hooks.runNodeAi ? { expand: () => hooks.runNodeAi?.("expand"), busy: !!hooks.aiBusy } : undefined}
    />
  );
}

/** The mini toolbar and, on a map of only its root, the ghost buttons. */
export function EditingOverlays({ engine, keymap, host, hooks, hidden }: SurfaceProps & { hidden: boolean }) {
  // The toolbar stands over the selection and the ghost buttons beside the root: both follow every
  // change of the map.
  const revision = useHostState((d) => d.revision);
  const mapId = useHostState((d) => d.openMap?.id ?? null);
  const onlyRoot = useHostState((d) => d.nodeCount === 1);
  const layout = useHostState((d) => d.layout);
  if (!engine || mapId === null) return null;
  const ai = hooks.runNodeAi
    ? (choice: AiChoice) =>
        choice === "chat" ? toggleChatPanel(true, hooks.openAiDialog, true) : hooks.runNodeAi?.(choice)
    : undefined;
  return (
    <>
      <Minibar
        engine={engine}
        mapId={mapId}
        revision={revision}
        keymap={keymap}
        aiBusy={hooks.aiBusy}
        hidden={hidden || !!hooks.outline}
        actions={{
          child: () => runEngineCommand(host, "INSERT_CHILD_NODE"),
          bold: () => toggleBold(host),
          color: (c) => setStyleOnTargets(host, "color", c),
          fill: (c) => setStyleOnTargets(host, "fillColor", c),
          sticker: (key) => toggleSticker(host, key),
          prio: (n) => setIconLevel(host, "priority_", n),
          note: () => openPanelField("note", () => targetNodes(host)),
          ai,
          more: hooks.openNodeMenu,
        }}
      />
      {!hooks.outline && onlyRoot && (
        <GhostButtons
          engine={engine}
          revision={revision}
          layout={layout}
          add={() => {
            const r = engine.renderer;
            if (!r.root) return;
            r.clearActiveNodeList();
            r.addNodeToActiveList(r.root);
            r.emitNodeActiveEvent(r.root);
            engine.execCommand("INSERT_CHILD_NODE");
          }}
        />
      )}
    </>
  );
}
