// The operations the AI features call: each builds its prompt, asks, and cleans the answer.
import { askAi, DEFAULT_MAX_TOKENS, type AskOptions, type ChatMessage } from "./askAi";
import { AiError } from "./errors";
import {
  chatContext,
  chatSystemPrompt,
  generateMapPrompt,
  nodeActionPrompt,
  outlineSystemPrompt,
  restructurePrompt,
  type NodeActionName,
} from "./prompts";

/** Removes every reasoning section (shortest stretch from the opening to the closing marker). */
export function withoutThinking(text: string): string {
  return text.replace(/<think>[\s\S]*?<\/think>/g, "");
}

export function cleanOutline(answer: string): string {
  let text = withoutThinking(answer);
  // The first opening fence (bare, markdown or md) and everything before it.
  const open = /```(?:markdown|md)?\s*\n/i.exec(text);
  if (open) text = text.slice(open.index + open[0].length);
  text = text.replace(/```\s*$/, "");
  return text.trim();
}

const EMPTY = "AI 응답이 비어 있습니다. 다시 시도해 주세요.";

async function generateOutline(prompt: string, options: AskOptions): Promise<string> {
  const answer = await askAi(
    outlineSystemPrompt,
    [{ role: "user", content: prompt }],
    options,
    DEFAULT_MAX_TOKENS,
  );
  const outline = cleanOutline(answer);
  if (!outline) throw new AiError(EMPTY);
  return outline;
}

export function generateMap(topic: string, material: string, depth: number, options: AskOptions = {}) {
  return generateOutline(generateMapPrompt(topic, material, depth), options);
}

export function restructureMap(mapText: string, extra: string, options: AskOptions = {}) {
  return generateOutline(restructurePrompt(mapText, extra), options);
}

export function nodeAction(
  action: NodeActionName,
  path: string[],
  children: string[],
  mapText: string,
  options: AskOptions = {},
) {
  return generateOutline(nodeActionPrompt(action, path, children, mapText), {
    ...options,
    effort: options.effort ?? "low",
  });
}

export function expandNode(path: string[], children: string[], mapText: string, options: AskOptions = {}) {
  return nodeAction("expand", path, children, mapText, options);
}

export async function chat(
  conversation: ChatMessage[],
  mapText: string,
  selected: string,
  options: AskOptions = {},
  guide = "",
): Promise<string> {
  const last = conversation[conversation.length - 1];
  const sent =
    last?.role === "user"
      ? [
          ...conversation.slice(0, -1),
          { ...last, content: `${chatContext(mapText, selected, guide)}\n\n${last.content}` },
        ]
      : conversation;
  const answer = await askAi(chatSystemPrompt, sent, { ...options, effort: options.effort ?? "low" }, 8000);
  return withoutThinking(answer).trim();
}

export async function testProvider(id: string): Promise<{ text: string; ms: number }> {
  const started = performance.now();
  const answer = await askAi(
    "짧게 답합니다.",
    [{ role: "user", content: "'연결 성공'이라고만 답해 주세요." }],
    { force: id, effort: "low" },
    200,
  );
  const text = Array.from(withoutThinking(answer).trim()).slice(0, 60).join("");
  return { text, ms: Math.round(performance.now() - started) };
}
