import { beforeEach, describe, expect, it, vi } from "vitest";
import { bridgeModule, bridgeState, emitStream, fakeApi } from "./testBridge";

vi.mock("../bridge", () => bridgeModule);
const anthropicRoute = vi.fn(async (..._args: unknown[]) => "답");
vi.mock("./anthropic", () => ({ streamAnthropic: anthropicRoute }));
const { askAi, splitImages } = await import("./askAi");
const { setCurrentSettings, clearCliCache } = await import("./providers");

const PNG = "data:image/png;base64,AAAA";
const JPG = "data:image/jpeg;base64,BBBB";

beforeEach(() => {
  vi.clearAllMocks();
  clearCliCache();
  bridgeState.desktop = true;
  // Every back-end run answers at once.
  fakeApi.llmChat.mockImplementation(async (id) => (emitStream({ id, text: "  답  ", done: true }), null));
  fakeApi.aiCliChat.mockImplementation(async (id) => (emitStream({ id, text: "답", done: true }), null));
});

const ai = (ai: Record<string, unknown>, extra: Record<string, unknown> = {}) => ({
  ...extra,
  prefs: { ai },
});

describe("configuration errors are raised before any request", () => {
  const cases = [
    {
      name: "no provider",
      settings: {},
      error:
        "사용할 AI가 없습니다. 설정 › AI 에서 Claude Code·Codex 같은 로그인된 앱이나 API 키, 로컬 AI 중 하나를 연결해 주세요.",
    },
    { name: "unknown chosen id", settings: ai({ use: "nope" }), error: "사용할 AI가 없습니다." },
    {
      name: "Claude without key",
      settings: ai({ use: "claude" }),
      error: "Claude API 키를 설정 › AI 에서 넣어 주세요.",
    },
    {
      name: "OpenAI without key",
      settings: ai({ use: "openai", models: { openai: "gpt" } }),
      error: "OpenAI (ChatGPT) API 키를 설정 › AI 에서 넣어 주세요.",
    },
    {
      name: "custom without address",
      settings: ai({ use: "custom", models: { custom: "m" } }),
      error: "AI 주소를 설정 › AI 에서 넣어 주세요.",
    },
    {
      name: "Ollama without model",
      settings: ai({ use: "ollama" }),
      error: "Ollama 에서 쓸 모델을 설정 › AI 에서 골라 주세요.",
    },
    {
      name: "a login provider outside the app",
      desktop: false,
      settings: ai({ use: "codex" }),
      error: "Codex (ChatGPT) 연결은 설치한 앱에서만 쓸 수 있어요.",
    },
    {
      name: "a key provider outside the app",
      desktop: false,
      settings: ai({ use: "grok", keys: { grok: "x" }, models: { grok: "m" } }),
      error: "xAI Grok 연결은 설치한 앱에서만 쓸 수 있어요.",
    },
  ];
  it.each(cases)("$name", async ({ settings, error, desktop }) => {
    bridgeState.desktop = desktop ?? true;
    setCurrentSettings(settings);
    await expect(askAi("sys", [{ role: "user", content: "q" }])).rejects.toThrow(error);
    expect(fakeApi.llmChat).not.toHaveBeenCalled();
    expect(fakeApi.aiCliChat).not.toHaveBeenCalled();
    expect(anthropicRoute).not.toHaveBeenCalled();
  });
});

describe("routes", () => {
  it("OpenAI-compatible: system first, text before the pictures, earlier pictures counted, key null when empty", async () => {
    setCurrentSettings(
      ai({ use: "custom", bases: { custom: "http://127.0.0.1:9/v1" }, models: { custom: "m" } }),
    );
    const answer = await askAi("sys", [
      { role: "user", content: "앞", images: [JPG] },
      { role: "assistant", content: "응" },
      { role: "user", content: "", images: [PNG, JPG] },
    ]);
    expect(answer).toBe("답");
    const [, base, key, model, messages] = fakeApi.llmChat.mock.calls[0];
    expect([base, key, model]).toEqual(["http://127.0.0.1:9/v1", null, "m"]);
    expect(messages).toEqual([
      { role: "system", content: "sys" },
      { role: "user", content: "앞\n[그림 1장 첨부]" },
      { role: "assistant", content: "응" },
      {
        role: "user",
        content: [
          { type: "text", text: "이 그림을 봐 주세요." },
          { type: "image_url", image_url: { url: PNG } },
          { type: "image_url", image_url: { url: JPG } },
        ],
      },
    ]);
  });

  it("Anthropic: picture blocks first, then the text; works outside the app", async () => {
    bridgeState.desktop = false;
    setCurrentSettings({ apiKey: "k", prefs: { ai: { use: "claude" } } });
    await askAi("sys", [{ role: "user", content: "봐", images: [PNG] }]);
    const [, system, messages] = anthropicRoute.mock.calls[0];
    expect(system).toBe("sys");
    expect(messages).toEqual([
      {
        role: "user",
        content: [
          { type: "image", source: { type: "base64", media_type: "image/png", data: "AAAA" } },
          { type: "text", text: "봐" },
        ],
      },
    ]);
  });

  it("agent tool: one message is sent bare; several become a transcript with the closing instruction", async () => {
    fakeApi.aiCliStatus.mockResolvedValue({ installed: true });
    fakeApi.aiCliAuth.mockResolvedValue({ logged: true });
    setCurrentSettings(ai({ use: "gemini-cli" }));
    await askAi("시스템", [{ role: "user", content: "하나" }]);
    expect(fakeApi.aiCliChat.mock.calls[0].slice(1)).toEqual([
      "gemini",
      "시스템\n- 도구·명령·파일은 쓰지 말고 글로만 답합니다.\n\n하나",
      [],
    ]);
    await askAi("시스템", [
      { role: "user", content: "가" },
      { role: "assistant", content: "나" },
      { role: "user", content: "다", images: [PNG] },
    ]);
    expect(fakeApi.aiCliChat.mock.calls[1].slice(2)).toEqual([
      "시스템\n- 도구·명령·파일은 쓰지 말고 글로만 답합니다.\n\n<대화>\n사용자: 가\n\n도우미: 나\n\n사용자: 다\n</대화>\n\n" +
        "위 대화의 마지막 사용자 말에 도우미로서 답하세요.\n(사용자가 그림 1장을 함께 보냈습니다. 그림 내용을 보고 답하세요.)",
      [PNG],
    ]);
  });

  it("a key the back end repeats in its error text does not reach the message", async () => {
    setCurrentSettings(ai({ use: "openai", keys: { openai: "sk-secret-123" }, models: { openai: "gpt" } }));
    fakeApi.llmChat.mockImplementation(
      async (id) => (emitStream({ id, error: "bad key sk-secret-123" }), null),
    );
    const err = await askAi("s", [{ role: "user", content: "q" }]).catch((e: Error) => e.message);
    expect(err).toContain("bad key");
    expect(err).not.toContain("sk-secret-123");
  });
});

describe("splitImages", () => {
  it("sends only the last user message's pictures", () => {
    const r = splitImages([
      { role: "user", content: "a", images: [PNG] },
      { role: "assistant", content: "b" },
    ]);
    expect(r.images).toEqual([]);
    expect(r.messages[0].content).toBe("a\n[그림 1장 첨부]");
  });
});
