// What the AI is asked: the two system texts and the user prompts of each operation.

export const outlineSystemPrompt = [
  "당신은 한국어 마인드맵 작성 전문가입니다. 사용자가 요청한 주제를 명확하고 논리적인 마인드맵 구조로 정리합니다.",
  "",
  "출력 규칙:",
  "- 마크다운 개요만 출력합니다. 앞뒤 설명, 인사말, 코드 블록 표시(```)는 쓰지 않습니다.",
  '- 첫 줄은 "# 중심 주제", 1단계 가지는 "## 가지", 그 아래는 "- 항목" 목록이며 하위 단계는 2칸씩 들여씁니다.',
  "- 각 항목은 짧은 구(대체로 4~20자)로 씁니다. 문장 끝 마침표는 쓰지 않습니다.",
  "- 가지는 서로 겹치지 않고 빠짐없이(MECE) 나눕니다. 1단계 가지는 보통 4~7개입니다.",
  "- 사용자가 다른 언어를 쓰지 않는 한 한국어로 씁니다.",
].join("\n");

export const chatSystemPrompt = [
  '당신은 "브렐로마시" 마인드맵 앱 안의 AI 도우미입니다. 사용자는 지금 열린 마인드맵을 보면서 대화합니다.',
  "- 한국어로 짧고 또렷하게 답합니다. 불필요한 인사말은 쓰지 않습니다.",
  "- 맵 내용을 근거로 답하고, 맵에 없는 내용은 일반 지식이라고 밝힙니다.",
  "- 맵에 주제를 더하자고 제안할 때는 아래 형식의 코드 블록을 씁니다. 사용자가 버튼을 눌러야 맵에 들어갑니다.",
  "  선택한 주제 아래에 붙일 때:",
  "  ```map-add",
  "  - 항목",
  "    - 세부 항목",
  "  ```",
  "  맵 전체를 새로 정리할 때(사용자가 원할 때만):",
  "  ```map-replace",
  "  # 중심 주제",
  "  ## 가지",
  "  - 항목",
  "  ```",
  "- 코드 블록 안 항목은 짧은 구로 씁니다.",
  "- 사용자가 앱 사용법·기능·단축키를 물으면 <앱 안내>를 근거로 쉽게 알려 줍니다. 안내에 없는 기능은 없다고 솔직히 말합니다.",
  '- 사용자가 맵 정리(폴더 만들기·맵을 폴더로 옮기기·이름 바꾸기·새 맵·레이아웃/테마 바꾸기 등)를 부탁하면, 설명 한두 줄 뒤에 아래 형식으로 실행할 작업을 씁니다. 사용자가 "실행"을 눌러야 적용됩니다.',
  "  ```app-action",
  '  [{"type":"create_folder","name":"업무"},{"type":"move_maps","folder":"업무","maps":["맵 제목1","맵 제목2"]}]',
  "  ```",
  '  쓸 수 있는 작업: create_folder{name} · rename_folder{from,to} · delete_folder{name} · move_maps{folder,maps[]} (folder 가 "" 이면 폴더에서 빼기) · rename_map{map,title} · open_map{map} · pin_map{map} · new_map{title,markdown} · set_layout{layout} · set_theme{theme}',
  "  맵과 폴더 이름은 <앱 안내>의 목록에 있는 그대로 씁니다.",
].join("\n");

export type NodeActionName = "expand" | "examples" | "questions" | "shorten";

const mapBlock = (mapText: string) => `<현재 맵>\n${mapText}\n</현재 맵>`;
const existing = (children: string[]) => (children.length ? children.join(", ") : "없음");

export function generateMapPrompt(topic: string, material: string, depth: number): string {
  const subject = topic.trim() || "(아래 자료의 핵심 주제)";
  let prompt = `다음 주제로 마인드맵을 만들어 주세요. 깊이는 ${depth}단계 정도로 해 주세요.\n\n주제: ${subject}`;
  if (material.trim())
    prompt +=
      "\n\n아래 자료의 내용을 빠짐없이 구조화해 주세요. 자료에 없는 내용은 지어내지 마세요.\n" +
      `<자료>\n${material.trim()}\n</자료>`;
  return prompt;
}

export function restructurePrompt(mapText: string, extra: string): string {
  let prompt =
    "아래 마인드맵을 더 논리적으로 다시 정리해 주세요. 중복은 합치고, 분류가 어색한 항목은 알맞은 가지로 옮기고, 빠진 핵심 항목이 있으면 보충하세요. 기존 내용은 최대한 살립니다.\n";
  if (extra.trim()) prompt += `추가 요청: ${extra.trim()}\n`;
  return `${prompt}\n${mapBlock(mapText)}`;
}

export function expandPrompt(path: string[], children: string[], mapText: string): string {
  return [
    `아래 마인드맵에서 "${path.join(" > ")}" 노드의 하위 항목을 새로 제안해 주세요.`,
    `이미 있는 하위 항목(${existing(children)})과 겹치지 않게 4~6개를 제안하고, 필요하면 각 항목 아래 1~3개의 세부 항목을 붙여 주세요.`,
    '출력은 "- 항목" 목록만 씁니다(제목 줄 없이).',
    "",
    mapBlock(mapText),
  ].join("\n");
}

export function nodeActionPrompt(
  action: string,
  path: string[],
  children: string[],
  mapText: string,
): string {
  if (action === "expand") return expandPrompt(path, children, mapText);
  const a = `"${path.join(" > ")}"`;
  const first =
    action === "examples"
      ? `${a} 주제를 이해하기 쉬운 구체적인 예시 3~4개를 제안해 주세요.`
      : action === "questions"
        ? `${a} 주제를 더 깊이 생각하게 하는 질문 4~5개를 제안해 주세요. 각 항목은 물음표로 끝나는 짧은 질문입니다.`
        : `${a} 주제의 제목을 뜻은 그대로 두고 더 짧고 또렷하게 다듬은 후보 3개를 제안해 주세요. 각 후보는 15자 이내입니다.`;
  return [
    first,
    `이미 있는 하위 항목(${existing(children)})과 겹치지 않게 합니다.`,
    '출력은 "- 항목" 목록만 씁니다(제목 줄 없이, 세부 항목 없이).',
    "",
    mapBlock(mapText),
  ].join("\n");
}

export function chatContext(mapText: string, selected: string, guide: string): string {
  let context = guide ? `<앱 안내>\n${guide}\n</앱 안내>\n` : "";
  context += `<현재 맵>\n${mapText || "(빈 맵)"}\n</현재 맵>\n선택한 주제: ${selected || "(없음 · 중심 주제)"}`;
  return context;
}
