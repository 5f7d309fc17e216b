// The tab "앱에서 쓸 AI": which provider serves the AI features, and for each provider its sign-in,
// key, address and model. Every change goes through the settings page's update, one queued change
// at a time; the tool checks are the cached ones, so opening the tab starts no extra processes.
import { useCallback, useEffect, useMemo, useState } from "react";
import { api, opener } from "../../bridge";
import type { SettingsChange } from "../../app/settings/settings";
import { Button } from "../../app/ui/Button";
import { Icon } from "../../app/ui/icons";
import { latestOnly } from "../latest";
import { testProvider } from "../operations";
import {
  aiPrefs,
  aiProviders,
  clearCliCache,
  cliAuthCached,
  cliGuidePages,
  cliStatusCached,
  currentSettings,
  MODELS,
  pickProvider,
  providerBase,
  providerGroupLabels,
  providerGroups,
  providerKey,
  providerLabel,
  providerModel,
  withProviderBase,
  withProviderKey,
  withProviderModel,
  withProviderUse,
  type AiSettingsView,
  type CliAuth,
  type CliStatus,
  type CliTool,
  type PickedProvider,
  type ProviderDef,
} from "../providers";
import { Drafts, DraftsContext, KeyInput, TextField } from "./fields";

export interface AiSettingsProps {
  settings: AiSettingsView;
  /**
   * The settings page's update: applies one change to the newest settings and saves. Answers whether
   * the change was stored; a failure has been reported on the page.
   */
  update: (change: SettingsChange) => Promise<boolean>;
}

interface ToolState {
  status?: CliStatus;
  auth?: CliAuth;
}
interface RowResult {
  text: string;
  good: boolean;
}

const errorText = (e: unknown) => (e instanceof Error ? e.message : String(e));
const TOOLS: CliTool[] = aiProviders.flatMap((p) => (p.tool ? [p.tool] : []));
const LOCAL_EXAMPLE = "http://localhost:8000/v1";

export function loginChip(tool: ToolState): { text: string; warn?: boolean } {
  if (!tool.status) return { text: "확인 중" };
  if (!tool.status.installed) return { text: "설치 안 됨" };
  if (!tool.auth) return { text: "확인 중" };
  if (tool.auth.logged === false) return { text: "로그인 필요", warn: true };
  const who = typeof tool.auth.who === "string" ? tool.auth.who : "";
  return { text: who ? `로그인됨 · ${who}` : "로그인됨" };
}

export function AiSettings({ settings, update }: AiSettingsProps) {
  const [picked, setPicked] = useState<PickedProvider | null | undefined>(undefined);
  const [tools, setTools] = useState<Partial<Record<CliTool, ToolState>>>({});
  const [open, setOpen] = useState<string | null>(null);
  const [busy, setBusy] = useState<string | null>(null);
  const [results, setResults] = useState<Record<string, RowResult>>({});
  const [models, setModels] = useState<Record<string, string[]>>({});
  const [watched, setWatched] = useState<ReadonlySet<CliTool>>(new Set());
  const pick = useMemo(() => latestOnly((s: AiSettingsView) => pickProvider(s)), []);
  const drafts = useMemo(() => new Drafts(), []);

  const repick = useCallback(
    (s: AiSettingsView) => {
      setPicked(undefined);
      void pick(s).then((r) => r.current && setPicked(r.value));
    },
    [pick],
  );
  useEffect(() => repick(settings), [settings, repick]);

  const check = useCallback((tool: CliTool) => {
    setTools((t) => ({ ...t, [tool]: {} }));
    void cliStatusCached(tool).then((status) => setTools((t) => ({ ...t, [tool]: { ...t[tool], status } })));
    void cliAuthCached(tool).then((auth) => setTools((t) => ({ ...t, [tool]: { ...t[tool], auth } })));
  }, []);
  const recheck = useCallback(
    (tool: CliTool) => {
      clearCliCache(tool);
      check(tool);
      repick(settings);
    },
    [check, repick, settings],
  );
  useEffect(() => TOOLS.forEach(check), [check]);

  // A sign-in or installation finishes in another window: look again when this one gets the focus.
  useEffect(() => {
    if (watched.size === 0) return;
    const onFocus = () => watched.forEach(recheck);
    window.addEventListener("focus", onFocus);
    return () => window.removeEventListener("focus", onFocus);
  }, [watched, recheck]);

  const say = (id: string, text: string, good: boolean) =>
    setResults((r) => ({ ...r, [id]: { text, good } }));
  const unsay = (id: string) =>
    setResults((r) => {
      const { [id]: _gone, ...rest } = r;
      return rest;
    });
  const run = async (id: string, what: string, job: () => Promise<void>) => {
    if (busy) return;
    setBusy(`${id}:${what}`);
    try {
      await job();
    } finally {
      setBusy(null);
    }
  };
  const use = aiPrefs(settings).use || "auto";

  const login = (def: ProviderDef) =>
    run(def.id, "login", async () => {
      try {
        await api.aiCliLogin(def.tool!);
        setWatched((w) => new Set(w).add(def.tool!));
        say(def.id, "새 창에서 로그인을 마치고 돌아오면 자동으로 확인합니다", true);
      } catch (e) {
        say(def.id, errorText(e), false);
      }
    });
  const install = (def: ProviderDef) =>
    run(def.id, "install", async () => {
      try {
        await api.aiCliInstall(def.tool!);
        setWatched((w) => new Set(w).add(def.tool!));
        say(def.id, "새 창에서 설치가 끝나면 이 창으로 돌아오세요", true);
      } catch (e) {
        const text = errorText(e);
        if (text.includes("npm")) void opener().openUrl(cliGuidePages[def.tool!]);
        else say(def.id, text, false);
      }
    });
  const loadModels = (def: ProviderDef) =>
    run(def.id, "models", async () => {
      try {
        // What the user typed into this row's fields, not the settings of the last render.
        await drafts.flush();
        const now = currentSettings();
        const key = providerKey(now, def.id);
        const list = await api.llmModels(providerBase(now, def.id), key === "" ? null : key);
        const names = Array.isArray(list) ? list.filter((m): m is string => typeof m === "string") : [];
        setModels((m) => ({ ...m, [def.id]: names }));
        if (names.length === 0) say(def.id, "모델이 없습니다", false);
        else {
          unsay(def.id);
          if (!providerModel(currentSettings(), def.id))
            await update(withProviderModel(def.id, names[0]!) as SettingsChange);
        }
      } catch (e) {
        say(def.id, errorText(e), false);
      }
    });
  const test = (def: ProviderDef) =>
    run(def.id, "test", async () => {
      try {
        await drafts.flush();
        const { text, ms } = await testProvider(def.id);
        say(def.id, `응답 “${text}” · ${(ms / 1000).toFixed(1)}초`, true);
      } catch (e) {
        say(def.id, errorText(e), false);
      }
    });
  const change = (fn: (s: AiSettingsView) => AiSettingsView) => update(fn as SettingsChange);

  const chipOf = (def: ProviderDef): { text: string; warn?: boolean } => {
    if (def.group === "login") return loginChip(tools[def.tool!] ?? {});
    if (def.group === "key") return { text: providerKey(settings, def.id) ? "키 저장됨" : "키 없음" };
    return { text: providerModel(settings, def.id) || "모델 고르기" };
  };

  const loginBody = (def: ProviderDef) => {
    const state = tools[def.tool!] ?? {};
    if (!state.status) return <p className="muted">확인하는 중…</p>;
    const again = (
      <Button disabled={!!busy} onClick={() => recheck(def.tool!)}>
        다시 확인
      </Button>
    );
    if (!state.status.installed)
      return (
        <>
          <p>이 PC에 설치되어 있지 않습니다. 설치를 누르면 새 창에서 설치합니다(Node.js 필요).</p>
          <div className="ai-row-actions">
            <Button disabled={!!busy} onClick={() => void install(def)}>
              설치
            </Button>
            <Button onClick={() => void opener().openUrl(cliGuidePages[def.tool!])}>설치 안내</Button>
            {again}
          </div>
        </>
      );
    const version = typeof state.status.version === "string" ? state.status.version : "";
    const logged = state.auth?.logged;
    const who = typeof state.auth?.who === "string" && state.auth.who ? state.auth.who : "계정";
    const line =
      logged === false
        ? "아직 로그인하지 않았습니다. 로그인을 누르면 창이 열리고 브라우저에서 계정으로 로그인합니다."
        : logged === true
          ? `${who}으로 로그인되어 있습니다. 쓰고 있는 요금제로 대화합니다.`
          : "로그인 상태를 확인하지 못했습니다. 연결 시험으로 확인해 보세요.";
    return (
      <>
        <p>{`설치됨 ${version} · ${line}`}</p>
        <div className="ai-row-actions">
          <Button disabled={!!busy} onClick={() => void login(def)}>
            {logged === true ? "다른 계정으로" : "로그인"}
          </Button>
          {again}
        </div>
      </>
    );
  };

  const modelField = (def: ProviderDef) => {
    const model = providerModel(settings, def.id);
    const list =
      def.id === "claude" ? MODELS : (models[def.id]?.map((value) => ({ value, label: value })) ?? null);
    const loading = busy === `${def.id}:models`;
    return (
      <label className="ai-field">
        <span>모델</span>
        {list ? (
          <select
            className="field"
            aria-label="모델"
            value={model}
            onChange={(e) => void change(withProviderModel(def.id, e.target.value))}
          >
            {!model && <option value="">고르세요</option>}
            {model && !list.some((m) => m.value === model) && <option value={model}>{model}</option>}
            {list.map((m) => (
              <option key={m.value} value={m.value}>
                {m.label}
              </option>
            ))}
          </select>
        ) : (
          <TextField
            label="모델"
            value={model}
            placeholder={def.group === "local" ? "목록 불러오기를 누르세요" : "모델 이름"}
            onCommit={(t) => change(withProviderModel(def.id, t))}
          />
        )}
        {def.id !== "claude" && (
          <Button disabled={!!busy} onClick={() => void loadModels(def)}>
            {loading ? "불러오는 중…" : "목록 불러오기"}
          </Button>
        )}
      </label>
    );
  };

  const resultLine = (id: string) => {
    const result = results[id];
    return result && <span className={result.good ? "ai-result good" : "ai-result bad"}>{result.text}</span>;
  };

  // Every row can be tried and chosen; a signed-in tool whose state could not be told is checked
  // by trying it.
  const actions = (def: ProviderDef) => {
    const chosen = use === def.id;
    return (
      <div className="ai-row-actions">
        <Button disabled={!!busy} onClick={() => void test(def)}>
          {busy === `${def.id}:test` ? "시험하는 중…" : "연결 시험"}
        </Button>
        <Button primary={!chosen} disabled={chosen} onClick={() => void change(withProviderUse(def.id))}>
          {chosen ? "이 AI 사용 중" : "이 AI 쓰기"}
        </Button>
        {resultLine(def.id)}
      </div>
    );
  };

  const body = (def: ProviderDef) => {
    if (def.group === "login")
      return (
        <>
          {loginBody(def)}
          {actions(def)}
        </>
      );
    return (
      <>
        {def.group === "key" && (
          <label className="ai-field">
            <span>API 키</span>
            <KeyInput
              label="API 키"
              value={providerKey(settings, def.id)}
              onCommit={(t) => change(withProviderKey(def.id, t))}
            />
            {def.keyUrl && <Button onClick={() => void opener().openUrl(def.keyUrl!)}>키 발급</Button>}
          </label>
        )}
        {def.group === "local" && (
          <label className="ai-field">
            <span>주소</span>
            <TextField
              label="주소"
              value={providerBase(settings, def.id)}
              placeholder={LOCAL_EXAMPLE}
              onCommit={(t) => change(withProviderBase(def.id, t))}
            />
          </label>
        )}
        {def.id === "custom" && (
          <label className="ai-field">
            <span>API 키</span>
            <KeyInput
              label="API 키"
              placeholder="필요할 때만"
              value={providerKey(settings, def.id)}
              onCommit={(t) => change(withProviderKey(def.id, t))}
            />
          </label>
        )}
        {modelField(def)}
        {actions(def)}
      </>
    );
  };

  const pickText =
    picked === undefined
      ? "확인 중…"
      : picked
        ? `지금: ${providerLabel(picked)}`
        : "연결된 AI가 없습니다 · 아래에서 하나를 설정하세요";

  return (
    <DraftsContext.Provider value={drafts}>
      <div className="ai-settings">
        <p className="settings-lead">
          맵 만들기·넓히기·AI 대화에 쓸 AI를 고릅니다. 로그인된 앱은 API 키 없이 쓰고 있는 요금제로, 로컬 AI는
          인터넷 없이 내 PC 안에서만 동작합니다. 키는 이 PC에만 저장돼요.
        </p>
        <div className="settings-row">
          <div className="settings-row-text">
            <b>쓸 AI</b>
            <small data-testid="ai-pick">{pickText}</small>
          </div>
          <div className="settings-row-control">
            <select
              className="field"
              aria-label="쓸 AI"
              value={use}
              onChange={(e) => void change(withProviderUse(e.target.value))}
            >
              <option value="auto">자동 (로그인된 앱 → API 키 → 로컬)</option>
              {providerGroups.map((g) => (
                <optgroup key={g} label={providerGroupLabels[g]}>
                  {aiProviders
                    .filter((p) => p.group === g)
                    .map((p) => (
                      <option key={p.id} value={p.id}>
                        {p.label}
                      </option>
                    ))}
                </optgroup>
              ))}
            </select>
          </div>
        </div>
        {providerGroups.map((g) => (
          <section key={g} className="ai-group">
            <h3>{providerGroupLabels[g]}</h3>
            {aiProviders
              .filter((p) => p.group === g)
              .map((def) => {
                const chip = chipOf(def);
                const isOpen = open === def.id;
                return (
                  <div
                    key={def.id}
                    className={isOpen ? "ai-provider open" : "ai-provider"}
                    data-provider={def.id}
                  >
                    <button
                      type="button"
                      className="ai-provider-head"
                      onClick={() => setOpen(isOpen ? null : def.id)}
                    >
                      <span className="settings-row-text">
                        <span className="ai-provider-name">{def.label}</span>
                        <span className="ai-provider-desc">{def.desc}</span>
                      </span>
                      {picked?.def.id === def.id && <span className="state-chip good">사용 중</span>}
                      <span className={chip.warn ? "state-chip warn ai-status" : "state-chip ai-status"}>
                        {chip.text}
                      </span>
                      <Icon name={isOpen ? "chevronUp" : "chevronDown"} size={16} />
                    </button>
                    {isOpen && <div className="ai-provider-body">{body(def)}</div>}
                  </div>
                );
              })}
          </section>
        ))}
      </div>
    </DraftsContext.Provider>
  );
}
