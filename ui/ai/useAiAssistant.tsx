// The AI dialog and the chat panel, wired to the application: maps are created and replaced through
// the document host, settings change through the queued settings module, and every answer that
// changes a map checks first that the map it was asked about is still the open one.
import { lazy, Suspense, useCallback, useEffect, useMemo, useRef, useState } from "react";
import { api } from "../bridge";
import type { MindMap } from "../editor/engine";
import { stripHtml, treeToOutlineText } from "../editor/outlineText";
import { layoutChoices, mapThemes } from "../editor/themes/mapThemes";
import { keysOf } from "../app/actions/keys";
import { SHORTCUTS } from "../app/actions/shortcuts";
import { mapOrganising } from "../app/nav/useNavPane";
import { lazyDialog } from "../app/frame/lazyDialog";
import { isObject, settings as settingsStore, type Settings } from "../app/settings/settings";
import { useSettings } from "../app/settings/useSettings";
import { host } from "../app/startup";
import { useHostState } from "../app/useHostState";
import { dialogs, useDialogOpen } from "../app/ui/dialogs";
import { endProgress, showProgress, showToast } from "../app/ui/toast";
import { runAppActions, type AppActionHost, type OrganisingSettings } from "./appActions";
import { buildAppGuide } from "./appGuide";
import { chatHistories } from "./chat/histories";
import { insertAiMarkdown, replaceMapFromMarkdown, runNodeAiAction, type NodeAiHost } from "./nodeActions";
import type { NodeActionName } from "./prompts";
import { setCurrentSettings, withProviderUse, type AiSettingsView } from "./providers";
import { linkAiSettings } from "./settingsLink";
import { relativeTime } from "../app/nav/navRules";

const ChatPanel = lazy(() => import("./chat/ChatPanel"));
const AiDialog = lazyDialog(() => import("./dialog/AiDialog"));

/** The number of templates the application carries, for the app guide. */
export const BUILT_IN_TEMPLATE_COUNT = 39;

const NOT_OPEN = "그 맵이 더 이상 열려 있지 않아 바꾸지 않았습니다";

export interface AiAssistantOptions {
  engine: MindMap | null;
  /** Opens the settings page at its AI section; absent while there is none. */
  openAiSettings?: () => void;
}

function openMapId(): string | null {
  return host.snapshot.openMap?.id ?? null;
}

function outlineOf(engine: MindMap | null): string {
  const root = engine?.getData();
  return root ? treeToOutlineText(root) : "";
}

function keymapOf(s: Settings): Record<string, string> | null {
  const prefs = isObject(s.prefs) ? s.prefs : {};
  return isObject(prefs.keymap) ? (prefs.keymap as Record<string, string>) : null;
}

function appGuideNow(): string {
  const s = settingsStore.snapshot;
  const prefs = isObject(s.prefs) ? s.prefs : {};
  const doc = host.snapshot;
  const keymap = keymapOf(s);
  return buildAppGuide({
    layouts: layoutChoices,
    themes: mapThemes.map((t) => ({ id: t.id, name: t.name })),
    builtInTemplateCount: BUILT_IN_TEMPLATE_COUNT,
    shortcuts: SHORTCUTS.map((k) => ({ label: k.label, keys: keysOf(k.id, keymap) })),
    openMapTitle: doc.openMap?.title ?? null,
    currentLayout: doc.layout,
    currentTheme: doc.themeChoice.id,
    folders: Array.isArray(prefs.folders) ? (prefs.folders as { id: string; name: string }[]) : [],
    mapFolders: isObject(prefs.mapFolders) ? (prefs.mapFolders as Record<string, string>) : {},
    pinned: Array.isArray(s.pinned) ? (s.pinned as string[]) : [],
    maps: doc.mapList.map((m) => ({
      id: m.id,
      title: m.title,
      nodeCount: m.nodeCount,
      updatedAt: m.updatedAt,
    })),
    relativeTime: (ms) => relativeTime(ms, Date.now()),
  });
}

function actionHost(engine: () => MindMap | null): AppActionHost {
  return {
    maps: () => host.snapshot.mapList,
    openMapId,
    currentSettings: () => settingsStore.snapshot as OrganisingSettings,
    organising: {
      ...mapOrganising,
      createFolder: (name) => mapOrganising.createFolder(name, false),
    },
    setOpenMapTitle: (title) => {
      const e = engine();
      const root = e?.renderer.root;
      if (!e || !root) throw new Error("열린 맵이 없음");
      // Plain text: the title is not markup, whatever the model wrote.
      e.execCommand("SET_NODE_TEXT", root, title, false);
    },
    loadMap: (id) => api.loadMap(id),
    saveMap: (id, title, mindMap) =>
      host.whileIdle(() => api.saveMap(id, title, mindMap as Parameters<typeof api.saveMap>[2])),
    openMap: (id) => host.openMap(id),
    createNewMap: (title, markdown) => host.createNewMap(title, markdown ?? null),
    layouts: layoutChoices,
    applyLayoutChoice: (value) => {
      if (!engine() || !openMapId()) throw new Error("열린 맵이 없음");
      host.applyLayoutChoice(value);
    },
    themes: mapThemes.map((t) => ({ id: t.id, name: t.name })),
    changeMapTheme: (id) => {
      if (!engine() || !openMapId()) throw new Error("열린 맵이 없음");
      host.changeMapTheme({ ...host.snapshot.themeChoice, id });
    },
    refreshMapList: () => host.refreshMapList(),
  };
}

export function useAiAssistant({ engine, openAiSettings }: AiAssistantOptions) {
  const openMap = useHostState((s) => s.openMap);
  const appSettings = useSettings() as AiSettingsView;
  const dialogOpen = useDialogOpen("ai");
  const engineRef = useRef(engine);
  engineRef.current = engine;

  useEffect(() => linkAiSettings(), []);
  // A conversation belongs to its map under whatever id the map's title gives it.
  useEffect(() => host.onMapRenamed((from, to) => chatHistories.rename(from, to)), []);

  const [aiBusy, setAiBusy] = useState(false);
  const nodeHost = useMemo<NodeAiHost>(() => {
    // The working message stays until the answer or the failure, and only it is taken away then.
    let working: number | null = null;
    return {
      get engine() {
        return engineRef.current;
      },
      openMapId,
      notify: (m, o) => showToast(m, o?.error ? "error" : "info", o?.action),
      setAiBusy,
      setStatus: (text) => {
        if (working !== null) endProgress(working);
        working = text ? showProgress(text) : null;
      },
      markdownToTree: (md, title) => api.markdownToTree(md, title),
      fitAfterRender: () => host.fitAfterNextRender(),
    };
  }, []);

  const getOutline = useCallback(() => outlineOf(engineRef.current), []);

  /** Replaces the map that was open when the request was made, and only that map. */
  const replaceOpenMap = useCallback(
    async (markdown: string, mapId: string | null) => {
      if (!(await replaceMapFromMarkdown(nodeHost, markdown, mapId ?? undefined))) throw new Error(NOT_OPEN);
    },
    [nodeHost],
  );

  // The map open when the dialog was opened: a restructure lands only there.
  const dialogMapId = useRef<string | null>(null);

  const dialog = dialogOpen ? (
    <AiDialog
      settings={appSettings}
      hasMap={openMap !== null}
      getOutline={getOutline}
      onClose={() => dialogs.close("ai")}
      onOpenSettings={openAiSettings}
      onCreate={(outline, title) => host.createNewMap(title, outline, "mindMap")}
      onReplace={async (outline) => {
        await replaceOpenMap(outline, dialogMapId.current);
        const e = engineRef.current;
        showToast("맵을 다시 정리했습니다", "info", {
          label: "되돌리기",
          run: () => e?.execCommand("BACK"),
        });
      }}
    />
  ) : null;

  // The side panel shows it on its chat tab.
  const chatPanel = (
    <Suspense fallback={<div className="chat-panel" />}>
      <ChatPanel
        mapId={openMap?.id ?? null}
        settings={appSettings}
        getOutline={getOutline}
        selectedTopics={() =>
          (engineRef.current?.renderer.activeNodeList ?? [])
            .map((n) => stripHtml(String(n.getData("text") ?? ""), n.getData("richText") === true))
            .join(", ")
        }
        appGuide={appGuideNow}
        runAppActions={async (list) => {
          const before = openMapId();
          const done = await runAppActions(
            list,
            actionHost(() => engineRef.current),
          );
          // Another map is open now and the panel shows its conversation: the summary on the card
          // would go unseen, so the status bar says it too.
          if (openMapId() !== before) showToast(done);
          return done;
        }}
        addToMap={async (markdown, mapId) => {
          const n = await insertAiMarkdown(nodeHost, markdown, mapId ?? undefined);
          if (openMapId() !== mapId) throw new Error(NOT_OPEN);
          return n;
        }}
        replaceMap={replaceOpenMap}
        openSettings={openAiSettings}
        chooseProvider={(id) => {
          const change = withProviderUse(id);
          setCurrentSettings(change(settingsStore.snapshot as AiSettingsView));
          settingsStore.update((s) => change(s as AiSettingsView) as Settings).catch(() => undefined);
        }}
        writeClipboard={(text) => navigator.clipboard.writeText(text)}
        notify={(text, kind) => showToast(text, kind)}
      />
    </Suspense>
  );

  return {
    dialog,
    chatPanel,
    aiBusy,
    /** A node action on the selection: its answer lands under the node it was asked about. */
    runNodeAi: (action: NodeActionName) => void runNodeAiAction(nodeHost, action),
    openAiDialog: () => {
      dialogMapId.current = openMapId();
      dialogs.open("ai");
    },
  };
}
