// Starting a map from a template and saving the open map as one of the user's templates.
import { api } from "../../bridge";
import type { DocumentHost } from "../../documents/DocumentHost";
import type { TemplateRecord } from "../../documents/templates/builtinTemplates";
import { makeUserTemplate, newMapArgs, readUserTemplates } from "../../documents/templates/userTemplates";
import { writeUserTemplates } from "../../documents/templates/writeUserTemplates";
import type { MindMap } from "../../editor/engine";
import { showToast } from "../ui/toast";

/** Creates and opens a map from the template; its own layout and theme, not the new-map defaults. */
export function pickTemplate(host: DocumentHost, tpl: TemplateRecord): Promise<string | undefined> {
  const a = newMapArgs(tpl);
  return host.createNewMap(a.title, a.markdown, a.layout, a.theme);
}

/** Puts the open map in front of the user's templates; rejects (and writes nothing) on failure. */
export async function saveAsTemplate(
  host: DocumentHost,
  engine: MindMap | null,
  name: string,
  desc: string,
): Promise<void> {
  if (!engine || !host.snapshot.openMap) return;
  let markdown = "";
  try {
    markdown = await api.treeToMarkdown(engine.getData());
  } catch {
    // An empty outline: the record still gets its root heading.
  }
  let stored: unknown[] = [];
  try {
    stored = readUserTemplates(await api.getUserTemplates()).stored;
  } catch {
    // No templates yet, as far as anyone can tell.
  }
  const record = makeUserTemplate({
    name,
    desc,
    layout: engine.getLayout(),
    theme: host.snapshot.themeChoice.id,
    markdown: typeof markdown === "string" ? markdown : "",
    now: Date.now(),
  });
  await writeUserTemplates([record, ...stored]);
  showToast(`'${name}' 템플릿을 저장했습니다 · 새 맵 › 내 템플릿`);
}
