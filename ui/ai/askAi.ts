// The core of the AI module: picks the provider, checks it is usable before any request is made,
// and sends the conversation along the provider's route.
import { api, isDesktop } from "../bridge";
import { AiError, withoutSecret } from "./errors";
import { runBackendStream } from "./backendStream";
import { currentSettings, pickProvider } from "./providers";
import type { AnthropicMessage } from "./anthropic";

export interface ChatMessage {
  role: "user" | "assistant";
  content: string;
  images?: string[];
}

export interface AskOptions {
  onText?: (text: string) => void;
  signal?: AbortSignal;
  effort?: "low" | "medium";
  force?: string;
}

export const DEFAULT_MAX_TOKENS = 16000;
const SEE_PICTURE = "이 그림을 봐 주세요.";

export function splitImages(conversation: ChatMessage[]): {
  images: string[];
  messages: { role: ChatMessage["role"]; content: string }[];
} {
  const last = conversation[conversation.length - 1];
  const images = last?.role === "user" ? (last.images ?? []) : [];
  const messages = conversation.map((m, i) => {
    const isLast = i === conversation.length - 1;
    const count = m.images?.length ?? 0;
    const content = !isLast && count > 0 ? `${m.content}\n[그림 ${count}장 첨부]` : m.content;
    return { role: m.role, content };
  });
  return { images, messages };
}

/** The media type and base64 data of a data URL. */
function dataUrlParts(url: string): { mediaType: string; data: string } {
  const semi = url.indexOf(";");
  return { mediaType: url.slice(5, semi < 0 ? undefined : semi), data: url.slice(url.indexOf(",") + 1) };
}

export function agentPrompt(
  system: string,
  messages: { role: string; content: string }[],
  imageCount: number,
) {
  let body: string;
  if (messages.length === 1) body = messages[0].content;
  else {
    const turns = messages.map((m) => `${m.role === "user" ? "사용자" : "도우미"}: ${m.content}`);
    body = `<대화>\n${turns.join("\n\n")}\n</대화>\n\n위 대화의 마지막 사용자 말에 도우미로서 답하세요.`;
  }
  let prompt = `${system}\n- 도구·명령·파일은 쓰지 말고 글로만 답합니다.\n\n${body}`;
  if (imageCount > 0)
    prompt += `\n(사용자가 그림 ${imageCount}장을 함께 보냈습니다. 그림 내용을 보고 답하세요.)`;
  return prompt;
}

export async function askAi(
  system: string,
  conversation: ChatMessage[],
  options: AskOptions = {},
  maxTokens: number = DEFAULT_MAX_TOKENS,
): Promise<string> {
  const { images, messages } = splitImages(conversation);
  const picked = await pickProvider(currentSettings(), options.force);
  if (!picked)
    throw new AiError(
      "사용할 AI가 없습니다. 설정 › AI 에서 Claude Code·Codex 같은 로그인된 앱이나 API 키, 로컬 AI 중 하나를 연결해 주세요.",
    );
  const { def } = picked;
  const lastIndex = messages.length - 1;

  if (def.anthropic) {
    if (!picked.key) throw new AiError("Claude API 키를 설정 › AI 에서 넣어 주세요.");
    const shaped: AnthropicMessage[] = messages.map((m) => ({ role: m.role, content: m.content }));
    if (images.length > 0 && lastIndex >= 0) {
      shaped[lastIndex] = {
        role: "user",
        content: [
          ...images.map((url) => {
            const { mediaType, data } = dataUrlParts(url);
            return {
              type: "image" as const,
              source: { type: "base64" as const, media_type: mediaType, data },
            };
          }),
          { type: "text" as const, text: messages[lastIndex].content || SEE_PICTURE },
        ],
      };
    }
    const { streamAnthropic } = await import("./anthropic");
    return streamAnthropic(picked, system, shaped, options, maxTokens);
  }

  if (!isDesktop) throw new AiError(`${def.label} 연결은 설치한 앱에서만 쓸 수 있어요.`);

  if (def.group === "login") {
    const prompt = agentPrompt(system, messages, images.length);
    return runBackendStream((id) => api.aiCliChat(id, def.tool!, prompt, images), options);
  }

  if (!picked.base) throw new AiError("AI 주소를 설정 › AI 에서 넣어 주세요.");
  if (!picked.key && !def.noKey && def.id !== "custom")
    throw new AiError(`${def.label} API 키를 설정 › AI 에서 넣어 주세요.`);
  if (!picked.model) throw new AiError(`${def.label} 에서 쓸 모델을 설정 › AI 에서 골라 주세요.`);
  const shaped: { role: string; content: unknown }[] = messages.map((m) => ({ ...m }));
  if (images.length > 0 && lastIndex >= 0) {
    shaped[lastIndex] = {
      role: "user",
      content: [
        { type: "text", text: messages[lastIndex].content || SEE_PICTURE },
        ...images.map((url) => ({ type: "image_url", image_url: { url } })),
      ],
    };
  }
  const all = [{ role: "system", content: system }, ...shaped];
  try {
    return await runBackendStream(
      (id) => api.llmChat(id, picked.base, picked.key || null, picked.model, all),
      options,
    );
  } catch (e) {
    throw e instanceof AiError ? new AiError(withoutSecret(e.message, picked.key)) : e;
  }
}
