// The Anthropic route: the vendor's client library, called from the page. This file is loaded on
// first use, so the library is a chunk of its own.
import Anthropic from "@anthropic-ai/sdk";
import { AiError, withoutSecret } from "./errors";
import { STOPPED } from "./backendStream";
import { DEFAULT_MODEL, type PickedProvider } from "./providers";
import type { AskOptions } from "./askAi";

export type AnthropicContent =
  | string
  | (
      | { type: "image"; source: { type: "base64"; media_type: string; data: string } }
      | { type: "text"; text: string }
    )[];
export interface AnthropicMessage {
  role: "user" | "assistant";
  content: AnthropicContent;
}

let client: Anthropic | null = null;
let clientKey = "";
let clientBase: string | undefined;
// Only the Chromium tests set this, to reach their loopback server.
let baseOverride: string | undefined;

export function setAnthropicBaseUrlForTests(url: string | undefined): void {
  baseOverride = url;
}

function clientFor(key: string): Anthropic {
  if (!client || clientKey !== key || clientBase !== baseOverride) {
    client = new Anthropic({
      apiKey: key,
      dangerouslyAllowBrowser: true,
      maxRetries: 2,
      ...(baseOverride ? { baseURL: baseOverride } : {}),
    });
    clientKey = key;
    clientBase = baseOverride;
  }
  return client;
}

const REFUSED = "이 요청은 AI가 처리할 수 없다고 응답했습니다. 내용을 바꿔 다시 시도해 주세요.";

function failureText(e: unknown, signal: AbortSignal | undefined): string {
  if (e instanceof AiError) return e.message;
  if (e instanceof Anthropic.APIUserAbortError || signal?.aborted || (e as Error)?.name === "AbortError")
    return STOPPED;
  if (e instanceof Anthropic.AuthenticationError)
    return "Claude API 키가 올바르지 않습니다. 설정 › AI 에서 확인해 주세요.";
  if (e instanceof Anthropic.RateLimitError) return "요청이 너무 많습니다. 잠시 후 다시 시도해 주세요.";
  if (e instanceof Anthropic.APIConnectionError) return "인터넷 연결을 확인해 주세요.";
  if (e instanceof Anthropic.APIError) return `AI 오류 (${e.status ?? "?"}): ${e.message}`;
  if (e instanceof Error) return e.message;
  return String(e);
}

export async function streamAnthropic(
  picked: PickedProvider,
  system: string,
  messages: AnthropicMessage[],
  options: AskOptions,
  maxTokens: number,
): Promise<string> {
  const { signal, onText } = options;
  try {
    if (signal?.aborted) throw new AiError(STOPPED);
    const stream = clientFor(picked.key).beta.messages.stream(
      {
        model: picked.model || DEFAULT_MODEL,
        max_tokens: maxTokens,
        betas: ["server-side-fallback-2026-07-01"],
        fallbacks: "default",
        output_config: { effort: options.effort ?? "medium" },
        system,
        // The media type comes from the picture's data URL; the service rejects ones it cannot read.
        messages: messages as Anthropic.Beta.BetaMessageParam[],
      },
      { signal },
    );
    let answer = "";
    stream.on("text", (piece: string) => {
      answer += piece;
      onText?.(answer);
    });
    const final = await stream.finalMessage();
    if (final.stop_reason === "refusal") throw new AiError(REFUSED);
    return final.content
      .map((b) => (b.type === "text" ? b.text : ""))
      .join("")
      .trim();
  } catch (e) {
    // The key never leaves in a message, whatever the library put into its error text.
    throw new AiError(withoutSecret(failureText(e, signal), picked.key));
  }
}
