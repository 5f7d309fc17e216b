// The chat assistant's app actions: a JSON list the model writes, shown line by line and carried
// out only when the user presses "실행". Each action's failure becomes a note; the run goes on.
export interface Folder {
  id: string;
  name: string;
}
export interface MapEntry {
  id: string;
  title: string;
}
export interface OrganisingPrefs {
  folders?: Folder[];
  mapFolders?: Record<string, string>;
  [key: string]: unknown;
}
export interface OrganisingSettings {
  pinned?: string[] | null;
  prefs?: OrganisingPrefs | null;
  [key: string]: unknown;
}
export interface Choice {
  value: string;
  label: string;
}

/** What the run needs from the application around it. */
export interface AppActionHost {
  /** The map list in its current order. */
  maps(): MapEntry[];
  openMapId(): string | null;
  currentSettings(): OrganisingSettings;
  /**
   * The map list's own folder and favourite operations, so a folder made here opens its section and
   * a deletion says what it did, as from the list. Each rejects when its settings write fails.
   */
  organising: MapOrganising;
  /** Sets the open map's root text (plain text) through the engine. */
  setOpenMapTitle(title: string): void;
  loadMap(id: string): Promise<Record<string, unknown>>;
  saveMap(id: string, title: string, mindMap: unknown): Promise<unknown>;
  openMap(id: string): Promise<unknown>;
  createNewMap(title: string, markdown?: string): Promise<unknown>;
  layouts: Choice[];
  applyLayoutChoice(value: string): unknown;
  themes: { id: string; name: string }[];
  changeMapTheme(id: string): unknown;
  refreshMapList(): Promise<unknown>;
}

export interface MapOrganising {
  /** Makes a folder (without starting a rename) and answers its id. */
  createFolder(name: string): Promise<string>;
  renameFolder(id: string, name: string): Promise<unknown>;
  deleteFolder(folder: Folder): Promise<unknown>;
  /** Files the maps in the folder, or unfiles them with null. */
  moveMapsToFolder(ids: string[], folderId: string | null): Promise<unknown>;
  togglePinned(id: string): Promise<unknown>;
}

type Action = Record<string, unknown>;

function isAction(a: unknown): a is Action {
  return a !== null && typeof a === "object" && !Array.isArray(a);
}

function str(v: unknown): string {
  if (v === undefined || v === null) return "";
  return typeof v === "string" ? v : String(v);
}

/** Loose form of a name: no white space, lower case. */
export function normaliseName(v: unknown): string {
  return str(v).replace(/\s+/g, "").toLowerCase();
}

/** A string names one map; a list names several; anything else none. */
function titles(v: unknown): string[] {
  if (typeof v === "string") return [v];
  return Array.isArray(v) ? v.map(str) : [];
}

export function findFolder(folders: Folder[], name: unknown): Folder | undefined {
  const n = normaliseName(name);
  if (n === "") return undefined;
  return folders.find((f) => normaliseName(f.name) === n);
}

export function findMap(maps: MapEntry[], name: unknown): MapEntry | undefined {
  const n = normaliseName(name);
  if (n === "") return undefined;
  return (
    maps.find((m) => normaliseName(m.title) === n) ??
    maps.find((m) => {
      const t = normaliseName(m.title);
      return t !== "" && (t.includes(n) || n.includes(t));
    })
  );
}

function typeText(a: unknown): string {
  if (isAction(a)) return str(a.type);
  try {
    return JSON.stringify(a) ?? String(a);
  } catch {
    return String(a);
  }
}

export function describeAppAction(a: unknown): string {
  if (!isAction(a)) return `알 수 없는 작업: ${typeText(a)}`;
  switch (a.type) {
    case "create_folder":
      return `폴더 만들기: ${str(a.name)}`;
    case "rename_folder":
      return `폴더 이름 바꾸기: ${str(a.from)} → ${str(a.to)}`;
    case "delete_folder":
      return `폴더 지우기: ${str(a.name)} (맵은 그대로)`;
    case "move_maps": {
      const folder = str(a.folder);
      return `${folder ? `'${folder}' 폴더로` : "폴더에서 빼기"}: ${titles(a.maps).join(", ")}`;
    }
    case "rename_map":
      return `맵 이름 바꾸기: ${str(a.map)} → ${str(a.title)}`;
    case "open_map":
      return `맵 열기: ${str(a.map)}`;
    case "pin_map":
      return `즐겨찾기: ${str(a.map)}`;
    case "new_map":
      return `새 맵 만들기: ${str(a.title)}`;
    case "set_layout":
      return `레이아웃 바꾸기: ${str(a.layout)}`;
    case "set_theme":
      return `테마 바꾸기: ${str(a.theme)}`;
    default:
      return `알 수 없는 작업: ${typeText(a)}`;
  }
}

function prefsOf(s: OrganisingSettings): OrganisingPrefs {
  return s.prefs && typeof s.prefs === "object" ? s.prefs : {};
}
function foldersOf(s: OrganisingSettings): Folder[] {
  const f = prefsOf(s).folders;
  return Array.isArray(f) ? f : [];
}

class Failure extends Error {}

export async function runAppActions(actions: unknown, host: AppActionHost): Promise<string> {
  const list: unknown[] = Array.isArray(actions) ? actions : [];
  const done: string[] = [];
  const failed: string[] = [];
  const org = host.organising;
  // Folders made or removed by earlier actions of this run are seen by later ones.
  let folders = [...foldersOf(host.currentSettings())];

  const folderFor = async (name: string): Promise<Folder> => {
    if (normaliseName(name) === "") throw new Failure("폴더 이름이 비어 있음");
    const found = findFolder(folders, name);
    if (found) return found;
    const folder = { id: await org.createFolder(name.trim()), name: name.trim() };
    folders = [...folders, folder];
    return folder;
  };

  const mapOrFail = (name: unknown): MapEntry => {
    const m = findMap(host.maps(), name);
    if (!m) throw new Failure(`맵 '${str(name)}' 없음`);
    return m;
  };

  for (const a of list) {
    try {
      if (!isAction(a)) throw new Failure(`모르는 작업 ${typeText(a)}`);
      switch (a.type) {
        case "create_folder": {
          const name = str(a.name);
          await folderFor(name);
          done.push(`폴더 '${name}'`);
          break;
        }
        case "rename_folder": {
          const from = findFolder(folders, a.from);
          if (!from) throw new Failure(`폴더 '${str(a.from)}' 없음`);
          const to = str(a.to).trim();
          if (to === "") throw new Failure("새 이름이 비어 있음");
          await org.renameFolder(from.id, to);
          folders = folders.map((f) => (f.id === from.id ? { ...f, name: to } : f));
          done.push(`폴더 이름 '${to}'`);
          break;
        }
        case "delete_folder": {
          const folder = findFolder(folders, a.name);
          if (!folder) throw new Failure(`폴더 '${str(a.name)}' 없음`);
          await org.deleteFolder(folder);
          folders = folders.filter((f) => f.id !== folder.id);
          done.push(`폴더 '${str(a.name)}' 지움`);
          break;
        }
        case "move_maps": {
          const name = str(a.folder);
          const found: string[] = [];
          for (const t of titles(a.maps)) {
            const m = findMap(host.maps(), t);
            if (m) found.push(m.id);
            else failed.push(`맵 '${t}' 없음`);
          }
          const unfile = name.trim() === "";
          const folder = unfile ? null : await folderFor(name);
          await org.moveMapsToFolder(found, folder?.id ?? null);
          done.push(`${found.length}개 맵 ${folder ? `→ '${name}'` : "폴더에서 뺌"}`);
          break;
        }
        case "rename_map": {
          const m = mapOrFail(a.map);
          const title = str(a.title).trim();
          if (title === "") throw new Failure("새 이름이 비어 있음");
          if (m.id === host.openMapId()) host.setOpenMapTitle(title);
          else {
            const doc = await host.loadMap(m.id);
            const mindMap = (doc.mindMap ?? doc) as { root?: { data?: Record<string, unknown> } };
            const root = mindMap.root ?? { data: {} };
            root.data = { ...root.data, text: title, richText: false };
            mindMap.root = root;
            await host.saveMap(m.id, title, mindMap);
          }
          done.push(`'${title}'(으)로 이름 바꿈`);
          break;
        }
        case "open_map": {
          const m = mapOrFail(a.map);
          await host.openMap(m.id);
          done.push(`'${m.title}' 열기`);
          break;
        }
        case "pin_map": {
          const m = mapOrFail(a.map);
          const pinned = host.currentSettings().pinned;
          if (!(Array.isArray(pinned) && pinned.includes(m.id))) await org.togglePinned(m.id);
          done.push(`'${m.title}' 즐겨찾기`);
          break;
        }
        case "new_map": {
          const title = str(a.title);
          const markdown = str(a.markdown);
          await host.createNewMap(title.trim() || "새 맵", markdown || undefined);
          done.push(`새 맵 '${title}'`);
          break;
        }
        case "set_layout": {
          const want = str(a.layout);
          const layout = host.layouts.find((l) => l.label === want || l.value === want);
          if (!layout) throw new Failure(`레이아웃 '${want}' 없음`);
          await host.applyLayoutChoice(layout.value);
          done.push(`레이아웃 ${layout.label}`);
          break;
        }
        case "set_theme": {
          const want = str(a.theme);
          const theme = host.themes.find((t) => t.name === want || t.id === want);
          if (!theme) throw new Failure(`테마 '${want}' 없음`);
          await host.changeMapTheme(theme.id);
          done.push(`테마 ${theme.name}`);
          break;
        }
        default:
          throw new Failure(`모르는 작업 ${typeText(a)}`);
      }
    } catch (e) {
      failed.push(e instanceof Error ? e.message : String(e));
    }
  }

  await host.refreshMapList().catch(() => {});
  const parts: string[] = [];
  if (done.length) parts.push(`완료: ${done.join(", ")}`);
  if (failed.length) parts.push(`못 한 것: ${failed.join(", ")}`);
  return parts.length ? parts.join(" · ") : "할 일이 없었습니다";
}
