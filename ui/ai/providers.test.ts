import { beforeEach, describe, expect, it, vi } from "vitest";
import { bridgeModule, bridgeState, fakeApi } from "./testBridge";

vi.mock("../bridge", () => bridgeModule);
const providers = await import("./providers");
const { pickProvider, clearCliCache, cliStatusCached, cliAuthCached, withProviderKey, withProviderUse } =
  providers;

type Tools = Record<string, { installed: boolean; logged?: boolean | null }>;
function fakeTools(tools: Tools) {
  fakeApi.aiCliStatus.mockImplementation(async (tool) => ({ installed: tools[tool]?.installed ?? false }));
  fakeApi.aiCliAuth.mockImplementation(async (tool) => ({
    logged: tools[tool] ? tools[tool].logged : false,
  }));
}

beforeEach(() => {
  vi.clearAllMocks();
  clearCliCache();
  bridgeState.desktop = true;
});

describe("pickProvider", () => {
  const cases: {
    name: string;
    tools: Tools;
    settings: Record<string, unknown>;
    id: string | null;
    base?: string;
  }[] = [
    {
      name: "signed-in agent tool comes before a key provider",
      tools: { codex: { installed: true, logged: true } },
      settings: { prefs: { ai: { keys: { openai: "sk-1" } } } },
      id: "codex",
    },
    {
      name: "a sign-in state that cannot be told still serves",
      tools: { claude: { installed: true, logged: null } },
      settings: { apiKey: "k" },
      id: "claude-code",
    },
    {
      name: "installed but signed out is skipped",
      tools: { claude: { installed: true, logged: false } },
      settings: { apiKey: "k" },
      id: "claude",
    },
    {
      name: "an Ollama model alone serves with the default address",
      tools: {},
      settings: { prefs: { ai: { models: { ollama: "llama3" } } } },
      id: "ollama",
      base: "http://localhost:11434/v1",
    },
    {
      name: "custom with an address but no model does not serve",
      tools: {},
      settings: { prefs: { ai: { bases: { custom: "http://127.0.0.1:9/v1" } } } },
      id: null,
    },
    {
      name: "custom with address and model serves without a key",
      tools: {},
      settings: { prefs: { ai: { bases: { custom: "http://127.0.0.1:9/v1" }, models: { custom: "m" } } } },
      id: "custom",
    },
    {
      name: "an empty address falls back to the table's",
      tools: {},
      settings: { prefs: { ai: { use: "lmstudio", bases: { lmstudio: "" } } } },
      id: "lmstudio",
      base: "http://localhost:1234/v1",
    },
    {
      name: "a chosen provider is returned without its key",
      tools: { codex: { installed: true, logged: true } },
      settings: { prefs: { ai: { use: "openai" } } },
      id: "openai",
    },
    {
      name: "a chosen id outside the table gives none",
      tools: {},
      settings: { prefs: { ai: { use: "nope" } } },
      id: null,
    },
    { name: "nothing set gives none", tools: {}, settings: {}, id: null },
  ];
  it.each(cases)("$name", async ({ tools, settings, id, base }) => {
    fakeTools(tools);
    const picked = await pickProvider(settings);
    expect(picked?.def.id ?? null).toBe(id);
    if (base) expect(picked?.base).toBe(base);
  });

  it("outside the desktop shell no agent tool is asked about or picked", async () => {
    bridgeState.desktop = false;
    fakeTools({ claude: { installed: true, logged: true } });
    expect((await pickProvider({ apiKey: "k" }))?.def.id).toBe("claude");
    expect(fakeApi.aiCliStatus).not.toHaveBeenCalled();
  });
});

describe("agent-tool checks", () => {
  it("three callers at once start one check of each kind", async () => {
    fakeTools({ codex: { installed: true, logged: true } });
    await Promise.all([pickProvider({}), pickProvider({}), cliAuthCached("codex")]);
    const codexCalls = fakeApi.aiCliStatus.mock.calls.filter(([t]) => t === "codex");
    expect(codexCalls).toHaveLength(1);
    expect(fakeApi.aiCliAuth.mock.calls.filter(([t]) => t === "codex")).toHaveLength(1);
  });

  it("a failed check counts as not installed or an unknown sign-in, and clearing asks again", async () => {
    fakeApi.aiCliStatus.mockRejectedValueOnce("boom");
    expect(await cliStatusCached("gemini")).toEqual({ installed: false });
    fakeApi.aiCliStatus.mockResolvedValue({ installed: true, version: "1.0" });
    fakeApi.aiCliAuth.mockRejectedValueOnce("boom");
    expect((await cliStatusCached("gemini")).installed).toBe(false);
    clearCliCache("gemini");
    expect((await cliStatusCached("gemini")).installed).toBe(true);
    expect((await cliAuthCached("gemini")).logged).toBeNull();
  });
});

describe("settings changes", () => {
  it("clearing the Claude key stores null; clearing another stores an empty text; other choices stay", () => {
    const start = {
      apiKey: "old",
      prefs: { theme: "x", ai: { use: "claude", keys: { grok: "g", openai: "o" } } },
    };
    expect(withProviderKey("claude", "")(start).apiKey).toBeNull();
    const next = withProviderKey("openai", "")(start);
    expect(next.prefs?.ai).toEqual({ use: "claude", keys: { grok: "g", openai: "" } });
    expect(withProviderUse("ollama")(next).prefs).toEqual({
      theme: "x",
      ai: { use: "ollama", keys: { grok: "g", openai: "" } },
    });
  });
});
