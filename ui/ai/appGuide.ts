// The app guide sent with every chat message: what the application offers, then the user's folders
// and maps as they are now. It is built from the given state only (no settings, so no keys).
export interface GuideMap {
  id: string;
  title: string;
  nodeCount: number;
  updatedAt: number;
}

export interface GuideState {
  layouts: { value: string; label: string }[];
  themes: { id: string; name: string }[];
  builtInTemplateCount: number;
  /** The shortcut table in order, each with its current keys (the user's, else the default). */
  shortcuts: { label: string; keys: string }[];
  openMapTitle: string | null;
  currentLayout: string;
  currentTheme: string;
  folders: { id: string; name: string }[];
  /** Map id → folder id. */
  mapFolders: Record<string, string>;
  pinned: string[];
  maps: GuideMap[];
  relativeTime(ms: number): string;
}

export const GUIDE_MAP_LIMIT = 200;

export function buildAppGuide(s: GuideState): string {
  const layout = s.layouts.find((l) => l.value === s.currentLayout)?.label ?? "레이아웃";
  const theme = (s.themes.find((t) => t.id === s.currentTheme) ?? s.themes[0])?.name ?? "";
  const folderName = new Map(s.folders.map((f) => [f.id, f.name]));
  const pinned = new Set(s.pinned);
  const lines = [
    "브렐로마시는 한국어 마인드맵 데스크톱 앱입니다(무료, 맵은 내 PC 문서 폴더에 .bmap 으로 저장, 자동 저장).",
    "화면: 왼쪽 탐색 창(새 맵·새 폴더·AI 버튼, 맵 검색(초성 가능), 즐겨찾기·최근·폴더·정리 안 된 맵, 맵을 끌어다 폴더에 넣기, 오른쪽 클릭 메뉴) · 위 리본(홈·삽입·서식·보기·AI·파일 탭, Alt 키 팁) · 가운데 맵 · 오른쪽 창(속성 | AI 대화) · 아래 상태 표시줄(확대 슬라이더).",
    "주요 기능: 주제 고르면 미니 도구 막대(굵게·색·스티커 60종·우선순위·메모·AI) · 속성 패널(제목·우선순위·진행률·마감일·담당자·메모·링크·태그·색) · 레이아웃 " +
      s.layouts.map((l) => l.label).join("·") +
      " · 테마 " +
      s.themes.map((t) => t.name).join("·") +
      " · 템플릿 " +
      s.builtInTemplateCount +
      "종과 내 템플릿 저장 · 개요 보기(Ctrl+Shift+O) · 가지만 보기(F4) · 발표(F5) · 찾아 바꾸기 · 여러 줄 붙여넣기는 주제로 나눔 · 버전 기록(10분마다·Ctrl+S) · 휴지통 · 내보내기 PNG·PDF·Word·HTML 한 파일(받는 사람은 브라우저로 보기)·SVG·마크다운·XMind · 가져오기 Markdown·XMind·텍스트·HTML · 인쇄 · AI(로그인된 앱 Claude Code·Codex·Gemini CLI / API 키 Claude·OpenAI·Gemini·Grok·DeepSeek·OpenRouter / 로컬 Ollama·LM Studio) · AI 앱 연결(MCP: Claude Code·Claude Desktop·Codex·Gemini CLI)로 말로 맵 만들기 · 설정(일반·AI[앱에서 쓸 AI / AI 앱에 브렐로마시 연결]·단축키 바꾸기·정보).",
    "단축키: " + s.shortcuts.map((k) => `${k.label}: ${k.keys}`).join(" / "),
    `지금 열린 맵: ${s.openMapTitle || "(없음)"} · 레이아웃 ${layout} · 테마 ${theme}`,
    `폴더: ${s.folders.length ? s.folders.map((f) => f.name).join(", ") : "(없음)"}`,
    "맵 목록:",
  ];
  const shown = s.maps.slice(0, GUIDE_MAP_LIMIT);
  if (shown.length === 0) lines.push("(없음)");
  for (const m of shown) {
    const folderId = s.mapFolders[m.id];
    const folder = folderId !== undefined ? folderName.get(folderId) : undefined;
    lines.push(
      `- ${m.title}${folder !== undefined ? ` (폴더: ${folder})` : ""}${pinned.has(m.id) ? " ★" : ""}` +
        ` · 주제 ${m.nodeCount}개 · ${s.relativeTime(m.updatedAt)}`,
    );
  }
  return lines.join("\n");
}
