// The AI dialog: a new map from a topic and optional material, or the open map reorganised.
import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { ModalShell } from "../../app/ui/ModalShell";
import { isCommitEnter, latestOnly } from "../latest";
import { pickProvider, providerLabel, type AiSettingsView, type PickedProvider } from "../providers";
import { titleOfOutline } from "../chat/answer";
import "../../styles/ai.css";

export const aiDialogExamples = [
  "동네 카페 창업 준비",
  "3분기 마케팅 계획",
  "한국사 근현대 흐름 정리",
  "신입 사원 온보딩 체크리스트",
  "제주도 3박 4일 여행",
];

const DEPTHS = [
  { label: "간단히", value: 2 },
  { label: "보통", value: 3 },
  { label: "자세히", value: 4 },
];

export interface AiDialogProps {
  settings: AiSettingsView;
  hasMap: boolean;
  /** The open map as outline text; empty without an engine. */
  getOutline(): string;
  onClose(): void;
  /** Absent while the settings page cannot be opened. */
  onOpenSettings?: () => void;
  onCreate(outline: string, title: string): Promise<unknown>;
  onReplace(outline: string): Promise<unknown>;
}

const pickLatest = latestOnly((s: AiSettingsView) => pickProvider(s));

export default function AiDialog(props: AiDialogProps) {
  const { settings, hasMap } = props;
  const [pick, setPick] = useState<{ checking: boolean; picked: PickedProvider | null }>({
    checking: true,
    picked: null,
  });
  const [mode, setMode] = useState<"new" | "restructure">("new");
  const [topic, setTopic] = useState("");
  const [material, setMaterial] = useState("");
  const [request, setRequest] = useState("");
  const [depth, setDepth] = useState(3);
  const [busy, setBusy] = useState(false);
  const [preview, setPreview] = useState("");
  const [error, setError] = useState("");
  const abort = useRef<AbortController | null>(null);

  useEffect(() => {
    let alive = true;
    setPick((p) => ({ ...p, checking: true }));
    void pickLatest(settings).then((r) => {
      if (alive && r.current) setPick({ checking: false, picked: r.value });
    });
    return () => {
      alive = false;
    };
  }, [settings]);

  // A request still running when the dialog goes is stopped.
  useEffect(() => () => abort.current?.abort(), []);

  const close = () => {
    abort.current?.abort();
    props.onClose();
  };

  const submit = async () => {
    if (busy) return;
    if (mode === "new" && topic.trim() === "" && material.trim() === "") {
      setError("주제나 자료를 입력해 주세요");
      return;
    }
    setError("");
    setBusy(true);
    setPreview("");
    const ctrl = new AbortController();
    abort.current = ctrl;
    const options = { onText: setPreview, signal: ctrl.signal };
    try {
      const ai = await import("../index");
      if (mode === "new") {
        const outline = await ai.generateMap(topic, material, depth, options);
        await props.onCreate(outline, titleOfOutline(outline, topic));
      } else {
        const outline = await ai.restructureMap(props.getOutline(), request, options);
        await props.onReplace(outline);
      }
      props.onClose();
    } catch (e) {
      setError(e instanceof Error ? e.message : String(e));
    } finally {
      if (abort.current === ctrl) abort.current = null;
      setBusy(false);
    }
  };

  const onEnter = (e: KeyboardEvent) => {
    if (busy || !isCommitEnter(e.nativeEvent)) return;
    e.preventDefault();
    void submit();
  };

  const footLabel = pick.checking ? "" : providerLabel(pick.picked);
  return (
    <ModalShell title="AI로 맵 만들기" icon="sparkle" onClose={close} className="ai-dialog">
      <div className="ai-dialog-body">
        <div className="segmented" role="tablist">
          <button
            type="button"
            role="tab"
            aria-selected={mode === "new"}
            className={mode === "new" ? "on" : ""}
            onClick={() => setMode("new")}
          >
            새 맵 만들기
          </button>
          <button
            type="button"
            role="tab"
            aria-selected={mode === "restructure"}
            className={mode === "restructure" ? "on" : ""}
            disabled={!hasMap}
            onClick={() => setMode("restructure")}
          >
            지금 맵 다시 정리
          </button>
        </div>
        {!pick.checking && !pick.picked && (
          <div className="ai-notice">
            <span>
              연결된 AI가 없어요. Claude Code·Codex 같은 로그인된 앱, API 키(Claude·OpenAI·Gemini·Grok 등),
              로컬 AI(Ollama·LM Studio) 중 하나를 연결해 주세요.
            </span>
            <button
              type="button"
              className="btn"
              disabled={!props.onOpenSettings}
              onClick={() => props.onOpenSettings?.()}
            >
              AI 연결
            </button>
          </div>
        )}
        {mode === "new" ? (
          <>
            <label className="field">
              <span className="field-label">주제</span>
              <input
                className="text-input"
                autoFocus
                value={topic}
                placeholder="무엇에 대한 맵인가요?"
                onChange={(e) => setTopic(e.target.value)}
                onKeyDown={onEnter}
              />
            </label>
            <div className="chat-chips">
              {aiDialogExamples.map((x) => (
                <button key={x} type="button" className="chip" onClick={() => setTopic(x)}>
                  {x}
                </button>
              ))}
            </div>
            <label className="field">
              <span className="field-label">
                자료 <em>선택</em> — 회의록·기사·강의 노트를 붙여 넣으면 그 내용만으로 정리해요
              </span>
              <textarea
                className="text-input"
                rows={6}
                value={material}
                placeholder="여기에 텍스트를 붙여 넣으세요"
                onChange={(e) => setMaterial(e.target.value)}
              />
            </label>
            <div className="field">
              <span className="field-label">자세히</span>
              <div className="segmented small">
                {DEPTHS.map((d) => (
                  <button
                    key={d.value}
                    type="button"
                    className={depth === d.value ? "on" : ""}
                    aria-pressed={depth === d.value}
                    onClick={() => setDepth(d.value)}
                  >
                    {d.label}
                  </button>
                ))}
              </div>
            </div>
          </>
        ) : (
          <label className="field">
            <span className="field-label">
              추가 요청 <em>선택</em>
            </span>
            <input
              className="text-input"
              autoFocus
              value={request}
              placeholder="예: 실행 순서대로 정리해 줘, 예산 항목을 보충해 줘"
              onChange={(e) => setRequest(e.target.value)}
            />
          </label>
        )}
        {(busy || preview) && (
          <pre className="ai-preview">
            {preview || "생각하는 중…"}
            {busy && <span className="caret" />}
          </pre>
        )}
        {error && (
          <div className="ai-error" role="alert">
            {error}
          </div>
        )}
      </div>
      <div className="modal-foot">
        <span className="ai-pick">{footLabel}</span>
        {busy ? (
          <button type="button" className="btn" onClick={() => abort.current?.abort()}>
            멈추기
          </button>
        ) : (
          <button type="button" className="btn primary" onClick={() => void submit()}>
            {mode === "new" ? "맵 만들기" : "다시 정리하기"}
          </button>
        )}
      </div>
    </ModalShell>
  );
}
