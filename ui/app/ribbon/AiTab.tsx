// The AI tab: the chat, new maps from a topic, and AI actions on the selected topics.
import { hover, surface, topicCommandsRest } from "./bind";
import type { EditingSurfaces, NodeAiKind } from "./surfaces";
import { RibbonButton, RibbonGroup } from "./widgets";

const NODE_AI: Array<{
  kind: NodeAiKind;
  icon: "sparkle" | "lightbulb" | "help" | "text";
  label: string;
  title: string;
}> = [
  { kind: "expand", icon: "sparkle", label: "넓히기", title: "하위 아이디어 추가" },
  { kind: "examples", icon: "lightbulb", label: "예시", title: "구체적인 예시 추가" },
  { kind: "questions", icon: "help", label: "질문", title: "더 생각해 볼 질문 추가" },
  { kind: "shorten", icon: "text", label: "짧게", title: "제목을 짧게 다듬은 후보 추가" },
];

export function AiTab({ s, hasMap }: { s: EditingSurfaces; hasMap: boolean }) {
  const openSettings = s.openSettings;
  return (
    <>
      {hasMap && (
        <RibbonGroup label="대화">
          <RibbonButton
            icon="chat"
            label="AI 대화"
            title={hover(s, "맵을 보면서 Claude와 대화", "chat")}
            ai
            pressed={s.chatShown ?? false}
            {...surface(s.ctx.toggleChatPanel)}
          />
        </RibbonGroup>
      )}
      <RibbonGroup label="만들기">
        <RibbonButton
          icon="brain"
          label="AI로 새 맵"
          title={hover(s, "주제·자료로 맵 만들기", "ai")}
          ai
          {...surface(s.ctx.openAiDialog)}
        />
        {hasMap && (
          <RibbonButton
            icon="wand"
            label="맵 다시 정리"
            title="맵 전체를 논리적으로 재구성"
            ai
            {...surface(s.ctx.openAiDialog)}
          />
        )}
      </RibbonGroup>
      {hasMap && (
        <RibbonGroup label="선택한 주제">
          {NODE_AI.map((a) => (
            <RibbonButton
              key={a.kind}
              icon={a.icon}
              label={a.kind === "expand" && s.aiBusy ? "생각 중…" : a.label}
              title={a.title}
              ai
              disabled={!s.nodeAi || !!s.aiBusy || !!topicCommandsRest(s)}
              disabledReason={topicCommandsRest(s) ?? undefined}
              onClick={() => s.nodeAi?.(a.kind)}
            />
          ))}
        </RibbonGroup>
      )}
      <RibbonGroup label="연결">
        <RibbonButton
          icon="plug"
          label="AI 앱 연결"
          title="Claude · Codex(ChatGPT) · Gemini 앱에서 브렐로마시를 쓰게 연결 (MCP)"
          {...surface(openSettings && (() => openSettings("claude")))}
        />
        <RibbonButton
          icon="settings"
          label="API 키"
          title="AI 설정"
          {...surface(openSettings && (() => openSettings("ai")))}
        />
      </RibbonGroup>
    </>
  );
}
