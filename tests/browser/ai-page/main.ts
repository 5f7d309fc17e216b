// A bare page around the AI module for browser tests: the Anthropic route against a loopback server.
import { askAi, type ChatMessage } from "../../../ui/ai/askAi";
import { setCurrentSettings, type AiSettingsView } from "../../../ui/ai/providers";

declare global {
  interface Window {
    aiTest: {
      ask(settings: AiSettingsView, conversation: ChatMessage[], abortAfterText?: boolean): Promise<unknown>;
    };
  }
}

const base = new URL(location.href).searchParams.get("anthropic") ?? undefined;

window.aiTest = {
  // Answers {answer, texts} or {error}; with abortAfterText the request is aborted once text arrived.
  async ask(settings, conversation, abortAfterText = false) {
    const { setAnthropicBaseUrlForTests } = await import("../../../ui/ai/anthropic");
    setAnthropicBaseUrlForTests(base);
    setCurrentSettings(settings);
    const ctrl = new AbortController();
    const texts: string[] = [];
    try {
      const answer = await askAi("시스템", conversation, {
        signal: ctrl.signal,
        onText: (t) => {
          texts.push(t);
          if (abortAfterText) ctrl.abort();
        },
      });
      return { answer, texts };
    } catch (e) {
      return { error: (e as Error).message, name: (e as Error).name, texts };
    }
  },
};
document.body.dataset.ready = "1";
