// The first-run and template surfaces: the onboarding, the template gallery, the save-as-template
// dialog and the welcome screen, with the actions that open them. App mounts what this returns.
import { useEffect, useSyncExternalStore } from "react";
import { builtinTemplates, type TemplateRecord } from "../../documents/templates/builtinTemplates";
import type { MindMap } from "../../editor/engine";
import { isDesktop } from "../../bridge";
import { lazyDialog } from "../frame/lazyDialog";
import { settings } from "../settings/settings";
import { host, session } from "../startup";
import { useHostState } from "../useHostState";
import { dialogs, useOpenDialog } from "../ui/dialogs";
import { createHelpMap } from "./helpMap";
import { pickTemplate, saveAsTemplate } from "./templateActions";
import { WelcomeScreen } from "./WelcomeScreen";

const Onboarding = lazyDialog(() => import("./Onboarding"));
const TemplatesDialog = lazyDialog(() => import("../../documents/templates/TemplatesDialog"));
const SaveTemplateDialog = lazyDialog(() => import("../../documents/templates/SaveTemplateDialog"));

/** Shows the onboarding again (the settings page offers it). */
export const showOnboarding = () => dialogs.open("onboard");
/** The gallery "새 맵 만들기" (Ctrl+Shift+N, the "새 맵" buttons). */
export const openTemplates = () => dialogs.open("templates");
/** "내 템플릿으로 저장", only while a map is open. */
export function openSaveTemplate(): void {
  if (host.snapshot.openMap) dialogs.open("saveTpl");
}
/** A blank map with the user's defaults for new maps (Ctrl+N). */
export const newMap = () => void host.createNewMap();

function pick(tpl: TemplateRecord): void {
  dialogs.close("templates");
  void pickTemplate(host, tpl);
}

/** The insert tab's template menu: the built-in templates that carry an outline, and the count of all. */
export const ribbonTemplates = {
  all: builtinTemplates.length,
  withOutline: builtinTemplates
    .filter((t) => t.markdown)
    .map((t) => ({ id: t.id, name: t.name, description: t.desc })),
  newMapFrom(id: string): void {
    const tpl = builtinTemplates.find((t) => t.id === id);
    if (tpl) pick(tpl);
  },
};

export interface StartScreenDeps {
  engine: MindMap | null;
  /** Surfaces built elsewhere; while absent their buttons are disabled or hidden. */
  openAiDialog?: () => void;
  importFile?: () => void;
  /** Opens the agent connection settings (desktop only). */
  openAgentSettings?: () => void;
}

export function useStartScreens(deps: StartScreenDeps) {
  const s = useSyncExternalStore(session.subscribe, () => session.snapshot);
  const openMap = useHostState((d) => d.openMap);
  // The map list shows only while no map is open; saves that touch it then render nothing here.
  const welcomeMaps = useHostState((d) => (d.openMap ? null : d.mapList));
  const open = useOpenDialog();
  useEffect(() => {
    // Automation mode: tests open the dialogs whose menu entries live on other surfaces.
    if (!s.automation) return;
    const w = window as Window & { __bmOpenDialog?: typeof dialogs.open };
    w.__bmOpenDialog = dialogs.open;
    return () => void delete w.__bmOpenDialog;
  }, [s.automation]);

  const welcome =
    s.startupDone && welcomeMaps ? (
      <WelcomeScreen
        maps={welcomeMaps}
        onTemplate={pick}
        onAi={deps.openAiDialog}
        onImport={deps.importFile}
        onOpen={(id) => void host.openMap(id)}
      />
    ) : null;

  let dialog = null;
  if (open === "onboard")
    dialog = (
      <Onboarding
        onConnect={isDesktop ? deps.openAgentSettings : undefined}
        onDone={(open) =>
          void createHelpMap(
            {
              settings,
              closeDialog: () => dialogs.close("onboard"),
              createNewMap: (title, markdown, layout, theme) =>
                host.createNewMap(title, markdown, layout, theme),
            },
            open,
          )
        }
      />
    );
  else if (open === "templates")
    dialog = (
      <TemplatesDialog onPick={pick} onClose={() => dialogs.close("templates")} onAi={deps.openAiDialog} />
    );
  else if (open === "saveTpl" && openMap)
    dialog = (
      <SaveTemplateDialog
        defaultName={openMap.title}
        onSave={(name, desc) => saveAsTemplate(host, deps.engine, name, desc)}
        onClose={() => dialogs.close("saveTpl")}
      />
    );

  return { welcome, dialog };
}
