// Start-up of the editor page: the engine's companions, the start-up chain that picks the first map,
// the back-end events and the automation hooks.
import { api, appWindow, isDesktop, listen, opener, type Unlisten } from "../bridge";
import { DocumentHost } from "../documents/DocumentHost";
import { closeKeepingEdits } from "./closeKeepingEdits";
import { installTypeToEdit } from "../editor/createMindMapEngine";
import type { MindMap } from "../editor/engine";
import { dialogs } from "./ui/dialogs";
import { showToast } from "./ui/toast";
import { DAMAGED_SETTINGS_MESSAGE, isObject, settings } from "./settings/settings";
import { openSettingsPage } from "./settings/page/settingsPageState";
import { closePanelWithMap } from "./panel/sidePanel";
import { runStartupChain, startStartupReads, type StartupReads } from "./startupChain";
import { checkUpdateCached, type UpdateNotice } from "./update/updateCheck";

/** How long the window stays to say that the edits are in a version only. */
const HELD_NOTICE_MS = 1500;

export function openUrl(url: string): Promise<unknown> | void {
  if (isDesktop) return opener().openUrl(url);
  window.open(url, "_blank", "noopener");
}

export const host = new DocumentHost({
  files: isDesktop
    ? {
        openDocsFolder: () => opener().openDocsFolder(),
        revealMap: (id) => opener().revealMap(id),
      }
    : undefined,
  backend: api,
  settings,
  toast: showToast,
  openUrl,
  storage: typeof localStorage === "undefined" ? undefined : localStorage,
});

interface SessionState {
  startupDone: boolean;
  mcpStatus: Record<string, boolean> | null;
  automation: boolean;
  /** A newer version announced by the start-up check; kept until the page is reloaded. */
  updateNotice: UpdateNotice | null;
}

let state: SessionState = {
  startupDone: false,
  mcpStatus: null,
  automation: false,
  updateNotice: null,
};
const listeners = new Set<() => void>();
function setSession(patch: Partial<SessionState>): void {
  state = { ...state, ...patch };
  for (const l of [...listeners]) l();
}
export const session = {
  get snapshot(): SessionState {
    return state;
  },
  subscribe(listener: () => void): () => void {
    listeners.add(listener);
    return () => listeners.delete(listener);
  },
};

const closeUi = {
  closing: (on: boolean) => (on ? dialogs.open("closing") : dialogs.close("closing")),
  tell: async (text: string) => {
    showToast(text, "error");
    await new Promise((r) => setTimeout(r, HELD_NOTICE_MS));
  },
  ask: () => dialogs.open("closeUnkept"),
};

/** Before the window goes: see `closeKeepingEdits`. */
export function beforeClose(mayAsk = true): Promise<boolean> {
  return closeKeepingEdits(host, closeUi, undefined, mayAsk);
}

/** The close button: the waiting edit is saved before the window goes. */
export async function closeWindow(): Promise<void> {
  if ((await beforeClose()) && isDesktop) await appWindow().close();
}

/** The user chose to close though the map's edits could be kept nowhere. */
export function closeWithoutKeeping(): void {
  dialogs.close("closeUnkept");
  if (isDesktop)
    void appWindow()
      .close()
      .catch(() => undefined);
}

export async function refreshMcpStatus(): Promise<void> {
  try {
    setSession({ mcpStatus: await api.mcpStatus() });
  } catch {
    // Background request.
  }
}

function runStartupUpdateCheck(): void {
  void checkUpdateCached().then((notice) => notice && setSession({ updateNotice: notice }));
}

// The back-end events are subscribed as soon as the page's script runs, before the engine exists,
// so an `open-map` sent while the page was still starting is kept until the engine can take it.
const subscriptions: Array<Promise<Unlisten>> = [
  listen<string>("open-map", (id) => {
    if (typeof id !== "string" || !id) return;
    void host.refreshMapList();
    void host.openMap(id);
  }),
  listen<{ id?: unknown }>("map-changed", (p) => {
    if (p && typeof p.id === "string") void host.reloadChangedMap(p.id);
  }),
  listen<null>("maps-list-changed", () => void host.refreshMapList()),
  // What the back end tells of an open request, e.g. where a map from outside the documents folder
  // was copied to.
  listen<{ text?: unknown; kind?: unknown }>("notice", (n) => {
    if (n && typeof n.text === "string") showToast(n.text, n.kind === "error" ? "error" : undefined);
  }),
];
for (const s of subscriptions) s.catch(() => undefined);

const startupReadDeps = {
  readSettings: async () => {
    const s = await settings.read();
    if (settings.takeDamagedNotice()) showToast(DAMAGED_SETTINGS_MESSAGE, "error");
    return s;
  },
  listMaps: () => api.listMaps(),
  takePendingOpen: () => api.takePendingOpen(),
  readMapAhead: (id: string) => host.readMapAhead(id),
};

// The start-up chain's reads go out as soon as the page's script runs: the back end answers them
// while the interface is first drawn. Taken by the first chain only; a later one reads afresh.
let earlyReads: StartupReads | null =
  typeof window === "undefined" ? null : startStartupReads(startupReadDeps);

type AutomationWindow = Window & {
  __mm?: MindMap;
  __bmDocs?: DocumentHost;
  __bmSettled?: () => boolean;
  __bmBeforeClose?: (mayAsk?: boolean) => Promise<boolean>;
  __bmOpenSettings?: typeof openSettingsPage;
};

/** Everything that lives as long as the engine: returns the undoing of it. */
export function startEditor(engine: MindMap): () => void {
  const w = window as AutomationWindow;
  let ended = false;
  let updateTimer: ReturnType<typeof setTimeout> | undefined;
  api.e2eMode().then(
    (on) => {
      if (ended) return;
      setSession({ automation: on === true });
      if (on === true) {
        w.__mm = engine;
        w.__bmDocs = host;
        // Tests open the settings page directly, whatever surface offers it.
        w.__bmOpenSettings = openSettingsPage;
      } else {
        updateTimer = setTimeout(() => {
          const prefs = settings.snapshot.prefs;
          if (!isObject(prefs) || prefs.autoUpdate !== false) runStartupUpdateCheck();
        }, 4000);
      }
    },
    () => undefined,
  );
  const undoTypeToEdit = installTypeToEdit(engine);
  // Counted before the engine attaches: attaching opens a map asked for while the page was still
  // starting (a second launch's `open-map`), and the chain's own choice must not replace that one.
  const requestsBefore = host.openRequests;
  const detach = host.attachEngine(engine);
  const stopPanel = closePanelWithMap({
    id: () => host.snapshot.openMap?.id ?? null,
    subscribe: (l) => host.subscribe(l),
  });
  w.__bmSettled = () => state.startupDone && host.idle;
  w.__bmBeforeClose = (mayAsk) => beforeClose(mayAsk !== false);
  const reads = earlyReads ?? undefined;
  earlyReads = null;
  void runStartupChain(
    {
      ...startupReadDeps,
      setMapList: (list) => host.setMapList(list),
      openRequests: () => host.openRequests,
      openMap: (id) => host.openMap(id),
      onboard: () => dialogs.open("onboard"),
    },
    requestsBefore,
    reads,
  ).finally(() => {
    // The engine was made without drawing its default map; it shows when no map opened.
    if (!ended && !host.snapshot.openMap) engine.render();
    setSession({ startupDone: true });
  });
  void refreshMcpStatus();
  const onLink = (e: Event) => host.followMapLink((e as CustomEvent).detail);
  const onUnload = () => host.startWaitingSave();
  const onFocus = () => void refreshMcpStatus();
  window.addEventListener("bmap-link", onLink);
  window.addEventListener("beforeunload", onUnload);
  window.addEventListener("focus", onFocus);
  return () => {
    ended = true;
    clearTimeout(updateTimer);
    undoTypeToEdit();
    detach();
    stopPanel();
    window.removeEventListener("bmap-link", onLink);
    window.removeEventListener("beforeunload", onUnload);
    window.removeEventListener("focus", onFocus);
    if (w.__mm === engine) delete w.__mm;
  };
}
