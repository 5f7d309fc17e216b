// The one table of keyboard shortcuts, in the order the shortcut list and the conflict check walk.
// Engine shortcuts are only listed: the engine's own keys do their work and they cannot be remapped.

export type ShortcutGroup = "주제" | "작업" | "서식" | "보기" | "파일·앱";

export interface Shortcut {
  /** Key of the key map. */
  id: string;
  /** Default key text. */
  keys: string;
  label: string;
  group: ShortcutGroup;
  /** True when the engine's own key does the work. */
  engine?: boolean;
  /** Further fixed keys the engine binds to the same work, shown beside `keys`. */
  moreKeys?: readonly string[];
}

const topic = (id: string, keys: string, label: string, engine = false): Shortcut => ({
  id,
  keys,
  label,
  group: "주제",
  ...(engine ? { engine: true } : {}),
});
const row =
  (group: ShortcutGroup) =>
  (id: string, keys: string, label: string): Shortcut => ({ id, keys, label, group });
const task = row("작업");
const format = row("서식");
const view = row("보기");
const file = row("파일·앱");

export const SHORTCUTS: readonly Shortcut[] = [
  topic("sibling", "Enter", "같은 단계 주제 추가", true),
  topic("siblingBefore", "Shift+Enter", "위에 같은 단계 주제 추가"),
  topic("child", "Tab", "하위 주제 추가 (Insert 도 가능)", true),
  topic("parent", "Shift+Tab", "상위 주제 추가", true),
  topic("edit", "F2", "주제 편집 (글자를 바로 입력해도 됨)"),
  topic("moveUp", "Ctrl+↑", "위로 이동", true),
  topic("moveDown", "Ctrl+↓", "아래로 이동", true),
  topic("delete", "Delete", "삭제 (하위 포함)", true),
  topic("deleteOnly", "Shift+Delete", "이 주제만 삭제 (하위는 남김)"),
  topic("summary", "Ctrl+]", "요약 추가"),
  topic("relation", "Ctrl+Shift+R", "관계선"),
  topic("note", "Ctrl+T", "메모"),
  topic("link", "Ctrl+L", "링크"),
  topic("selectAll", "Ctrl+A", "모두 선택", true),
  topic("copy", "Ctrl+C", "복사", true),
  topic("cut", "Ctrl+X", "잘라내기", true),
  topic("paste", "Ctrl+V", "붙여넣기 (여러 줄은 주제로 나눔)", true),
  topic("undo", "Ctrl+Z", "실행 취소", true),
  { ...topic("redo", "Ctrl+Y", "다시 실행", true), moreKeys: ["Ctrl+Shift+Z"] },
  ...[1, 2, 3, 4, 5].map((n) => task(`prio${n}`, `Ctrl+Shift+${n}`, `우선순위 ${n}`)),
  task("prio0", "Ctrl+Shift+0", "우선순위 지우기"),
  task("prog1", "Alt+Shift+1", "진행률 0%"),
  task("prog2", "Alt+Shift+2", "진행률 25%"),
  task("prog3", "Alt+Shift+3", "진행률 50%"),
  task("prog4", "Alt+Shift+4", "진행률 75%"),
  task("prog5", "Alt+Shift+5", "진행률 완료"),
  format("bold", "Ctrl+B", "굵게"),
  format("italic", "Ctrl+I", "기울임"),
  format("underline", "Ctrl+U", "밑줄"),
  format("fontUp", "Ctrl+Shift+.", "글자 크게"),
  format("fontDown", "Ctrl+Shift+,", "글자 작게"),
  format("copyStyle", "Ctrl+Shift+C", "서식 복사"),
  format("pasteStyle", "Ctrl+Shift+V", "서식 붙여넣기"),
  view("toggle", "Space", "선택한 주제 펼치기·접기"),
  ...[1, 2, 3].map((n) => view(`level${n}`, `Alt+${n}`, `${n}단계까지 보기`)),
  view("levelAll", "Alt+0", "모두 펼치기"),
  view("focus", "F4", "선택한 가지만 보기"),
  view("fit", "Ctrl+0", "화면에 맞추기"),
  view("toSelection", "Ctrl+Alt+0", "선택한 주제로 이동"),
  view("zoomIn", "Ctrl+=", "확대 (Ctrl+휠도 가능)"),
  view("zoomOut", "Ctrl+-", "축소"),
  view("present", "F5", "발표 모드"),
  view("outline", "Ctrl+Shift+O", "개요 보기 ↔ 맵 보기"),
  view("ribbon", "Ctrl+F1", "리본 접기·펼치기"),
  view("panel", "Ctrl+E", "속성 패널"),
  view("nav", "Ctrl+\\", "탐색 창 접기·펼치기"),
  file("newMap", "Ctrl+N", "빈 맵 만들기"),
  file("templates", "Ctrl+Shift+N", "템플릿으로 새 맵"),
  file("open", "Ctrl+O", "맵 열기 (찾아서)"),
  file("nextMap", "Ctrl+Tab", "직전에 보던 맵으로"),
  file("closeTab", "Ctrl+W", "맵 닫기 (시작 화면)"),
  file("save", "Ctrl+S", "저장하고 버전 남기기"),
  file("export", "Ctrl+Shift+E", "내보내기"),
  file("print", "Ctrl+P", "인쇄"),
  file("palette", "Ctrl+K", "명령 찾기"),
  file("ai", "Ctrl+J", "AI로 맵 만들기"),
  file("chat", "Ctrl+Shift+J", "AI 대화창 열기·닫기"),
  file("find", "Ctrl+F", "맵에서 찾기"),
  file("replace", "Ctrl+H", "찾아 바꾸기"),
  file("keytips", "Alt", "리본 키 팁 (Alt 뒤 글자)"),
  file("help", "F1", "단축키 안내"),
];

/** Shortcuts that also act while a text field or the node text editor has the focus. */
export const GLOBAL_SHORTCUTS: ReadonlySet<string> = new Set([
  "palette",
  "newMap",
  "templates",
  "open",
  "save",
  "ai",
  "find",
  "replace",
  "nav",
  "panel",
  "help",
  "ribbon",
  "nextMap",
  "export",
  "print",
  "outline",
]);

export function findShortcut(id: string): Shortcut | undefined {
  return SHORTCUTS.find((s) => s.id === id);
}
