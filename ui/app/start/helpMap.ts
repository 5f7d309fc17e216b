// The end of the onboarding: `onboarded` is recorded through the settings queue, and the help map,
// a ready-made map of the basics, is created when the user asked for it.
import type { SettingsStore } from "../settings/settings";

export const HELP_MAP_TITLE = "브렐로마시 사용법";

const HELP: Array<[string, string[]]> = [
  [
    "주제 만들기",
    ["Tab 하위 주제", "Enter 같은 단계", "글자를 치면 바로 편집", "여러 줄 글을 붙여 넣으면 주제로 나눠져요"],
  ],
  ["꾸미기", ["주제를 고르면 위에 미니 도구 막대", "스티커 · 우선순위 · 색", "Ctrl+Shift+C / V 서식 복사"]],
  ["보기", ["Space 펼치기·접기", "F4 선택한 가지만 보기", "Ctrl+Shift+O 개요 보기", "F5 발표"]],
  [
    "Claude와 함께",
    ["Ctrl+J AI로 맵 만들기", "설정에서 Claude Code 연결", '"이 회의록을 브렐로마시로 정리해 줘"'],
  ],
  ["안전하게", ["자동 저장", "Ctrl+S 버전 남기기", "파일 › 버전 기록 · 휴지통"]],
  ["더 알아보기", ["F1 단축키 안내", "Ctrl+K 무엇이든 찾기"]],
];

export const helpMapMarkdown = [
  `# ${HELP_MAP_TITLE}`,
  ...HELP.flatMap(([heading, items]) => [`## ${heading}`, ...items.map((i) => `- ${i}`)]),
].join("\n");

export interface HelpMapDeps {
  settings: Pick<SettingsStore, "updatePrefs">;
  createNewMap(title: string, markdown: string, layout: string, theme: string): Promise<unknown>;
  closeDialog(): void;
}

/** Finishes (true: and opens the help map) or skips (false) the onboarding. */
export async function createHelpMap(deps: HelpMapDeps, open: boolean): Promise<void> {
  deps.closeDialog();
  try {
    await deps.settings.updatePrefs({ onboarded: true });
  } catch {
    // The onboarding shows again at the next start; nothing else depends on it.
  }
  if (open) await deps.createNewMap(HELP_MAP_TITLE, helpMapMarkdown, "mindMap", "dancheong");
}
