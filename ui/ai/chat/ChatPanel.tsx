// The chat panel: one conversation per map about the open map. Suggestions to change the map or to
// organise maps arrive as cards whose buttons apply them; nothing changes before a press.
import {
  useCallback,
  useEffect,
  useMemo,
  useRef,
  useState,
  useSyncExternalStore,
  type ClipboardEvent,
  type DragEvent,
} from "react";
import { ArrowUp, Copy, ImagePlus, Plus, Settings as Gear, Square, X } from "lucide-react";
import type { ChatMessage } from "../askAi";
import { isCommitEnter, latestOnly } from "../latest";
import {
  aiPrefs,
  aiProviders,
  cliAuthCached,
  cliStatusCached,
  pickProvider,
  providerGroupLabels,
  providerGroups,
  providerLabel,
  type AiSettingsView,
  type PickedProvider,
} from "../providers";
import type { BlockKind } from "./answer";
import { AnswerView } from "./AnswerView";
import { chatHistories } from "./histories";
import { imageFiles, MAX_ATTACHMENTS, toAttachments } from "./images";
import "../../styles/ai.css";

export const SUGGESTIONS = [
  "이 맵을 세 줄로 요약해 줘",
  "빠진 내용이 있을까?",
  "왼쪽 맵들을 주제별 폴더로 정리해 줘",
  "이 앱에서 자주 쓰는 단축키 알려 줘",
];

export interface ChatPanelProps {
  /** The open map's id; without a map the conversation is kept under the empty id. */
  mapId: string | null;
  settings: AiSettingsView;
  getOutline(): string;
  /** Plain texts of the selected nodes joined by ", ", or empty. */
  selectedTopics(): string;
  appGuide(): string;
  runAppActions(actions: unknown[]): Promise<string>;
  /** Inserts the outline under the selection of that map; fails when that map is no longer open. */
  addToMap(markdown: string, mapId: string | null): Promise<number>;
  replaceMap(markdown: string, mapId: string | null): Promise<void>;
  /** Absent while the settings page cannot be opened. */
  openSettings?: () => void;
  chooseProvider(id: string): void;
  writeClipboard(text: string): Promise<void>;
  notify(text: string, kind?: "info" | "error"): void;
}

interface LoginState {
  suffix: string;
  status: string;
}

async function loginState(tool: "claude" | "codex" | "gemini"): Promise<LoginState> {
  const status = await cliStatusCached(tool);
  if (!status.installed) return { suffix: " (설치 안 됨)", status: "설치 안 됨" };
  const auth = await cliAuthCached(tool);
  if (auth.logged === false) return { suffix: " (로그인 필요)", status: "로그인 필요" };
  const who = typeof auth.who === "string" ? auth.who : "";
  return { suffix: " ✓", status: who ? `${who}으로 로그인됨` : "로그인됨" };
}

const errorText = (e: unknown) => (e instanceof Error ? e.message : String(e));

// Picks run on every settings change; only the latest may be shown.
const pickLatest = latestOnly((s: AiSettingsView) => pickProvider(s));

export default function ChatPanel(props: ChatPanelProps) {
  const { mapId, settings } = props;
  const mapKey = mapId ?? "";
  const conversation = useSyncExternalStore(chatHistories.subscribe, () => chatHistories.get(mapKey));
  const [pick, setPick] = useState<{ checking: boolean; picked: PickedProvider | null }>({
    checking: true,
    picked: null,
  });
  const [logins, setLogins] = useState<Record<string, LoginState>>({});
  const [input, setInput] = useState("");
  const [attachments, setAttachments] = useState<string[]>([]);
  const [error, setError] = useState("");
  // The map whose answer is coming, and the answer so far.
  const [busyFor, setBusyFor] = useState<{ id: string; mark: number } | null>(null);
  const [live, setLive] = useState("");
  // Cards that change the open map are applied once per visit of it, as its undo steps are; a card
  // of app actions, which cannot be undone and may open another map, runs once for good: its result
  // is kept with the conversation.
  const kept = useSyncExternalStore(chatHistories.subscribe, () => chatHistories.applied(mapKey));
  const [visit, setVisit] = useState<ReadonlyMap<string, string>>(new Map());
  const applied = useMemo(() => (kept.size === 0 ? visit : new Map([...visit, ...kept])), [visit, kept]);
  // Blocks being applied or applied on this visit: a second press that comes before the card shows
  // its confirmation must not apply the answer again.
  const claimed = useRef(new Set<string>());
  const clearVisit = () => {
    claimed.current = new Set();
    setVisit(new Map());
  };
  const [dropping, setDropping] = useState(false);
  const abort = useRef<AbortController | null>(null);
  const inputRef = useRef<HTMLInputElement>(null);
  const fileRef = useRef<HTMLInputElement>(null);
  const endRef = useRef<HTMLDivElement>(null);
  const latest = useRef(props);
  latest.current = props;

  useEffect(() => {
    let alive = true;
    setPick((p) => ({ ...p, checking: true }));
    void pickLatest(settings).then((r) => {
      if (alive && r.current) setPick({ checking: false, picked: r.value });
    });
    for (const def of aiProviders)
      if (def.tool)
        void loginState(def.tool).then((s) => alive && setLogins((prev) => ({ ...prev, [def.id]: s })));
    return () => {
      alive = false;
    };
  }, [settings]);

  // Block bodies: newer engines answer scrolling with a promise, which must not become a clean-up.
  useEffect(() => {
    void endRef.current?.scrollIntoView({ block: "end" });
  }, [conversation, live]);
  useEffect(() => {
    inputRef.current?.focus();
  }, []);

  useEffect(() => clearVisit(), [mapKey]);

  const busy = busyFor !== null;
  const picked = pick.picked;
  const use = aiPrefs(settings).use || "auto";

  const send = useCallback(
    async (raw: string) => {
      const text = raw.trim();
      if ((text === "" && attachments.length === 0) || busy) return;
      if (!picked) {
        setError("사용할 AI를 먼저 연결해 주세요.");
        return;
      }
      const p = latest.current;
      const asked = mapKey;
      const mark = chatHistories.mark;
      const message: ChatMessage = { role: "user", content: text || "이 그림을 보고 알려 줘" };
      if (attachments.length) message.images = attachments;
      const sent = chatHistories.append(asked, message);
      setAttachments([]);
      setInput("");
      setError("");
      setBusyFor({ id: asked, mark });
      setLive("");
      const ctrl = new AbortController();
      abort.current = ctrl;
      try {
        const ai = await import("../index");
        const answer = await ai.chat(
          [...sent],
          p.getOutline(),
          p.selectedTopics(),
          { onText: setLive, signal: ctrl.signal },
          p.appGuide(),
        );
        chatHistories.append(asked, { role: "assistant", content: answer }, mark);
      } catch (e) {
        setError(errorText(e));
      } finally {
        if (abort.current === ctrl) abort.current = null;
        setBusyFor(null);
        setLive("");
      }
    },
    [attachments, busy, picked, mapKey],
  );

  const apply = useCallback(
    async (key: string, kind: BlockKind, body: string) => {
      const p = latest.current;
      const lasting = kind === "app-action";
      const claim = claimed.current;
      const mark = chatHistories.mark;
      if (lasting ? !chatHistories.claim(mapKey, key) : claim.has(key)) return;
      if (!lasting) claim.add(key);
      try {
        let done: string;
        if (kind === "app-action") done = await p.runAppActions(JSON.parse(body) as unknown[]);
        else if (kind === "map-replace") {
          await p.replaceMap(body, mapId);
          done = "맵을 새로 정리했습니다 · Ctrl+Z 로 되돌리기";
        } else {
          const n = await p.addToMap(body, mapId);
          done = `주제 ${n}개를 넣었습니다 · Ctrl+Z 로 되돌리기`;
        }
        if (lasting) chatHistories.settle(mapKey, key, done, mark);
        else setVisit((prev) => new Map(prev).set(key, done));
      } catch (e) {
        if (lasting) chatHistories.settle(mapKey, key, null, mark);
        else claim.delete(key);
        setError(errorText(e));
      }
    },
    [mapId, mapKey],
  );

  const attach = async (files: File[]) => {
    const urls = await toAttachments(files);
    setAttachments((prev) => [...prev, ...urls].slice(0, MAX_ATTACHMENTS));
    inputRef.current?.focus();
  };

  const onPaste = (e: ClipboardEvent) => {
    const files = imageFiles(e.clipboardData.files);
    if (!files.length) return;
    e.preventDefault();
    void attach(files);
  };
  const carriesImage = (e: DragEvent) =>
    Array.from(e.dataTransfer.items).some((i) => i.kind === "file" && i.type.startsWith("image/"));
  const onDragOver = (e: DragEvent) => {
    if (!carriesImage(e)) return;
    e.preventDefault();
    setDropping(true);
  };
  const onDrop = (e: DragEvent) => {
    setDropping(false);
    const files = imageFiles(e.dataTransfer.files);
    if (!files.length) return;
    e.preventDefault();
    void attach(files);
  };

  const copy = (text: string) =>
    props.writeClipboard(text).then(
      () => props.notify("답변을 복사했습니다"),
      (e) => props.notify(`복사하지 못했습니다: ${errorText(e)}`, "error"),
    );

  let status: string;
  if (pick.checking) status = "확인 중…";
  else if (!picked) status = "연결된 AI가 없습니다";
  else if (use === "auto") status = `${providerLabel(picked)} 사용 중`;
  else if (picked.def.group === "login") status = logins[picked.def.id]?.status ?? "확인 중…";
  else if (picked.model) status = `모델 ${picked.model}`;
  else status = "모델을 골라 주세요";

  const answering = busy && chatHistories.follow(busyFor.id, busyFor.mark) === mapKey;
  const nothingPicked = !pick.checking && !picked;
  const settingsLink = /로그인|설치|키/.test(error) && props.openSettings;

  return (
    <div className="chat-panel">
      <div className="chat-bar">
        <select
          className="chat-provider"
          title="쓸 AI 고르기"
          value={use}
          onChange={(e) => props.chooseProvider(e.target.value)}
        >
          <option value="auto">자동 선택</option>
          {providerGroups.map((g) => (
            <optgroup key={g} label={providerGroupLabels[g]}>
              {aiProviders
                .filter((d) => d.group === g)
                .map((d) => (
                  <option key={d.id} value={d.id}>
                    {d.label}
                    {d.tool ? (logins[d.id]?.suffix ?? "") : ""}
                  </option>
                ))}
            </optgroup>
          ))}
        </select>
        {conversation.length > 0 && !busy && (
          <button
            type="button"
            className="icon-btn"
            title="대화 내용 지우고 새로 시작"
            aria-label="새 대화"
            onClick={() => {
              chatHistories.clear(mapKey);
              clearVisit();
            }}
          >
            <Plus size={16} aria-hidden="true" />
            <span className="chat-bar-label">새 대화</span>
          </button>
        )}
        <button
          type="button"
          className="icon-btn"
          title="AI 연결 설정"
          aria-label="AI 연결 설정"
          disabled={!props.openSettings}
          onClick={() => props.openSettings?.()}
        >
          <Gear size={16} aria-hidden="true" />
        </button>
      </div>
      <div className="chat-status" title={providerLabel(picked)}>
        <span className={picked ? "chat-dot on" : "chat-dot"} />
        {status}
      </div>

      <div className="chat-log">
        {conversation.length === 0 && !answering && (
          <div className="chat-empty">
            <div className="chat-empty-title">맵을 보면서 AI에게 물어보세요</div>
            <p>
              요약, 빠진 내용 찾기, 아이디어 더하기, 다시 정리하기. 맵을 바꾸자는 제안은 버튼을 눌러야
              들어갑니다.
            </p>
            {nothingPicked && (
              <div className="chat-hints">
                <div className="chat-hint">
                  <strong>로그인된 앱으로 (API 키 없이)</strong>
                  Claude Code · Codex(ChatGPT) · Gemini CLI 중 하나를 설치하고 로그인해 두면 쓰고 있는
                  요금제로 대화합니다.
                </div>
                <div className="chat-hint">
                  <strong>API 키로</strong>
                  Claude · OpenAI · Gemini · Grok · DeepSeek · OpenRouter 키를 넣으면 쓴 만큼 요금이 듭니다.
                </div>
                <div className="chat-hint">
                  <strong>내 PC 로컬 AI로</strong>
                  Ollama · LM Studio 를 켜 두면 인터넷 없이 내 PC 안에서만 대화합니다.
                </div>
                <button
                  type="button"
                  className="btn primary"
                  disabled={!props.openSettings}
                  onClick={() => props.openSettings?.()}
                >
                  AI 연결하기
                </button>
              </div>
            )}
            <div className="chat-chips">
              {SUGGESTIONS.map((s) => (
                <button key={s} type="button" className="chip" onClick={() => void send(s)}>
                  {s}
                </button>
              ))}
            </div>
          </div>
        )}
        {conversation.map((m, i) =>
          m.role === "user" ? (
            <div key={i} className="chat-msg user">
              {m.images?.map((src, j) => (
                <img key={j} className="chat-thumb" src={src} alt="첨부한 그림" />
              ))}
              <div className="chat-user-text">{m.content}</div>
            </div>
          ) : (
            <div key={i} className="chat-msg assistant">
              <AnswerView text={m.content} messageIndex={i} blocks={{ applied, apply }} />
              <button
                type="button"
                className="icon-btn chat-copy"
                title="답변 복사"
                aria-label="답변 복사"
                onClick={() => void copy(m.content)}
              >
                <Copy size={14} aria-hidden="true" />
              </button>
            </div>
          ),
        )}
        {answering && (
          <div className="chat-msg assistant live">
            {live ? (
              <AnswerView text={live} messageIndex={conversation.length} />
            ) : (
              <div className="typing" aria-label="답을 기다리는 중">
                <span />
                <span />
                <span />
              </div>
            )}
          </div>
        )}
        <div ref={endRef} />
      </div>

      {error && (
        <div className="chat-error" role="alert">
          {error}
          {settingsLink && (
            <button type="button" className="link-btn" onClick={() => props.openSettings?.()}>
              AI 연결 설정 열기
            </button>
          )}
        </div>
      )}

      <div
        className={dropping ? "chat-input dropping" : "chat-input"}
        onDragOver={onDragOver}
        onDragLeave={() => setDropping(false)}
        onDrop={onDrop}
      >
        {attachments.length > 0 && (
          <div className="chat-attachments">
            {attachments.map((src, i) => (
              <div key={i} className="chat-attachment">
                <img src={src} alt="첨부한 그림" />
                <button
                  type="button"
                  className="icon-btn"
                  title="빼기"
                  aria-label="빼기"
                  onClick={() => setAttachments((prev) => prev.filter((_, j) => j !== i))}
                >
                  <X size={12} aria-hidden="true" />
                </button>
              </div>
            ))}
          </div>
        )}
        <div className="chat-input-row">
          <button
            type="button"
            className="icon-btn"
            title="그림 첨부 (캡처는 Ctrl+V 로 붙여 넣어도 됨)"
            aria-label="그림 첨부"
            onClick={() => fileRef.current?.click()}
          >
            <ImagePlus size={18} aria-hidden="true" />
          </button>
          <input
            ref={fileRef}
            type="file"
            accept="image/*"
            multiple
            hidden
            onChange={(e) => {
              const files = imageFiles(e.target.files ?? []);
              e.target.value = "";
              if (files.length) void attach(files);
            }}
          />
          <input
            ref={inputRef}
            className="chat-text"
            value={input}
            placeholder={nothingPicked ? "AI를 연결하면 대화할 수 있어요" : "무엇이든 물어보세요"}
            onChange={(e) => setInput(e.target.value)}
            onPaste={onPaste}
            onKeyDown={(e) => {
              if (e.shiftKey || !isCommitEnter(e.nativeEvent)) return;
              e.preventDefault();
              void send(input);
            }}
          />
          {busy ? (
            <button
              type="button"
              className="icon-btn chat-send"
              title="멈추기"
              aria-label="멈추기"
              onClick={() => abort.current?.abort()}
            >
              <Square size={16} aria-hidden="true" />
            </button>
          ) : (
            <button
              type="button"
              className="icon-btn chat-send"
              title="보내기 (Enter)"
              aria-label="보내기"
              disabled={input.trim() === "" && attachments.length === 0}
              onClick={() => void send(input)}
            >
              <ArrowUp size={16} aria-hidden="true" />
            </button>
          )}
        </div>
      </div>
    </div>
  );
}
