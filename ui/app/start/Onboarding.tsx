// The three first-run steps. Only its own buttons close it: a stray Escape or click beside it must
// not end the onboarding without recording how it ended.
import { useState } from "react";
import { Button } from "../ui/Button";
import { useDialogBox } from "../ui/useDialogBox";

const STEPS: Array<{ title: string; body: string; keys: Array<[string, string]> }> = [
  {
    title: "생각을 바로 펼쳐 보세요",
    body: "중심 주제에서 Tab 을 누르면 하위 주제, Enter 를 누르면 같은 단계 주제가 생겨요. 주제를 고른 채 글자를 치면 바로 고쳐집니다.",
    keys: [
      ["Tab", "하위 주제"],
      ["Enter", "같은 단계"],
      ["F2", "편집"],
      ["Space", "펼치기·접기"],
    ],
  },
  {
    title: "꾸미기는 고르면 바로",
    body: "주제를 고르면 위에 작은 도구 막대가 떠요. 굵게, 색, 스티커, 우선순위를 마우스 한 번으로 바꿀 수 있어요. 여러 줄 글을 붙여 넣으면 주제로 나눠 줍니다.",
    keys: [
      ["Ctrl+B", "굵게"],
      ["Ctrl+Shift+1", "우선순위"],
      ["Ctrl+V", "여러 줄 붙여넣기"],
      ["Ctrl+K", "명령 찾기"],
    ],
  },
  {
    title: "AI에게 맡기기",
    body: 'Claude·ChatGPT(Codex)·Gemini 중 쓰고 있는 것에 로그인해 두거나, API 키나 내 PC AI(Ollama 등)를 연결하면 앱 안에서 맵을 만들고 정리해요. AI 앱에 브렐로마시를 연결하면 "이 회의록을 브렐로마시로 정리해 줘"라고 말만 해도 맵이 생겨요.',
    keys: [
      ["Ctrl+J", "AI로 맵 만들기"],
      ["설정", "AI"],
    ],
  },
];

export interface OnboardingProps {
  /** Opens the agent connection settings; without it (the browser preview) the button is absent. */
  onConnect?: () => void;
  /** Ends the onboarding: true opens the help map. */
  onDone: (openHelp: boolean) => void;
}

export default function Onboarding({ onConnect, onDone }: OnboardingProps) {
  const [step, setStep] = useState(0);
  const box = useDialogBox("브렐로마시 시작하기");
  const last = step === STEPS.length - 1;
  const s = STEPS[step];
  return (
    <div className="modal-backdrop">
      <div className="modal onboard" {...box}>
        <div className="onboard-top">
          <img src="/logo.svg" width={44} height={44} alt="" />
          <div className="onboard-dots" aria-hidden="true">
            {STEPS.map((_, i) => (
              <span key={i} className={i === step ? "dot on" : "dot"} />
            ))}
          </div>
        </div>
        <div className="onboard-body">
          <h2>{s.title}</h2>
          <p>{s.body}</p>
          <ul className="onboard-keys">
            {s.keys.map(([key, label]) => (
              <li key={key}>
                <kbd>{key}</kbd> {label}
              </li>
            ))}
          </ul>
        </div>
        <div className="modal-foot">
          <Button className="subtle" onClick={() => onDone(false)}>
            건너뛰기
          </Button>
          <span className="spacer" />
          {step > 0 && <Button onClick={() => setStep(step - 1)}>이전</Button>}
          {last && onConnect && <Button onClick={onConnect}>AI 연결</Button>}
          <Button primary onClick={() => (last ? onDone(true) : setStep(step + 1))}>
            {last ? "사용법 맵 열기" : "다음"}
          </Button>
        </div>
      </div>
    </div>
  );
}
