// The tab "AI 앱에 브렐로마시 연결": connect the editor's MCP server to the agent applications, repair
// registrations that point at an old path, run the self-test and copy the terminal commands.
import { useCallback, useEffect, useState } from "react";
import { api, isDesktop } from "../../bridge";
import { Button } from "../ui/Button";
import { Icon } from "../ui/icons";

export type MessageKind = "info" | "error";

export interface McpPanelProps {
  /** The settings page's message function: shows the text, then refreshes the indicator. */
  message: (text: string, kind?: MessageKind) => void;
  /** Writes text to the clipboard; the page's clipboard by default. */
  writeClipboard?: (text: string) => Promise<void>;
}

export const mcpTargets = [
  {
    target: "claude_code",
    key: "claudeCode",
    name: "Claude Code",
    desc: "터미널의 Claude Code",
    command: "claudeCodeCommand",
  },
  {
    target: "claude_desktop",
    key: "claudeDesktop",
    name: "Claude Desktop",
    desc: "Claude 데스크톱 앱 (설정 파일은 .bak 로 보관)",
    command: null,
  },
  {
    target: "codex",
    key: "codex",
    name: "Codex (ChatGPT)",
    desc: "OpenAI Codex CLI · Codex 앱",
    command: "codexCommand",
  },
  {
    target: "gemini",
    key: "gemini",
    name: "Gemini CLI",
    desc: "Google Gemini CLI",
    command: "geminiCommand",
  },
] as const;

const errorText = (e: unknown) => (e instanceof Error ? e.message : String(e));
const text = (v: unknown) => (typeof v === "string" ? v : "");

export function McpPanel({ message, writeClipboard }: McpPanelProps) {
  const [info, setInfo] = useState<Record<string, unknown> | null>(null);
  const [status, setStatus] = useState<Record<string, unknown> | null>(null);
  const [paths, setPaths] = useState<Record<string, unknown>>({});
  const [busy, setBusy] = useState("");
  const [selftest, setSelftest] = useState<string | null>(null);
  const [command, setCommand] = useState<string>("claudeCodeCommand");

  const refresh = useCallback(() => {
    api.mcpStatus().then(setStatus, () => {});
    api.mcpPathStatus().then(
      (p) => setPaths(p ?? {}),
      () => {},
    );
  }, []);
  useEffect(() => {
    api.mcpInfo().then(setInfo, () => {});
    refresh();
  }, [refresh]);

  const connect = async (target: string) => {
    setBusy(target);
    try {
      message(await api.installMcp(target), "info");
    } catch (e) {
      message(errorText(e), "error");
    } finally {
      setBusy("");
      refresh();
    }
  };
  const repair = async () => {
    try {
      message(await api.repairMcp(), "info");
      refresh();
    } catch (e) {
      message(errorText(e), "error");
    }
  };
  const test = async () => {
    setBusy("test");
    setSelftest(null);
    try {
      const r = await api.mcpSelftest();
      setSelftest(r.ok ? `정상 · 도구 ${r.tools}개 · ${r.ms}ms` : "응답했지만 도구 목록이 비어 있습니다");
    } catch (e) {
      setSelftest(errorText(e));
    } finally {
      setBusy("");
    }
  };
  const copy = async () => {
    try {
      await (writeClipboard ?? ((t: string) => navigator.clipboard.writeText(t)))(text(info?.[command]));
      message("명령을 복사했습니다", "info");
    } catch {
      message("명령을 복사하지 못했습니다", "error");
    }
  };

  const locked = !isDesktop || busy !== "";
  const stale = Object.values(paths).some((v) => v === "stale");
  return (
    <div className="mcp-panel">
      <p className="settings-lead">
        쓰고 있는 AI 앱에 브렐로마시를 연결하면 “이 회의록을 브렐로마시로 정리해 줘”라고 말만 해도 그 AI가
        맵을 만들고 고쳐요. 앱이 켜져 있으면 바로 화면에 보여요.
      </p>
      {mcpTargets.map((t) => {
        const connected = status?.[t.key] === true;
        const chip = connected
          ? paths[t.key] === "stale"
            ? { text: "경로가 바뀜", cls: "state-chip warn" }
            : { text: "연결됨", cls: "state-chip good" }
          : { text: "연결 안 됨", cls: "state-chip" };
        return (
          <div key={t.target} className="settings-row" data-target={t.target}>
            <div className="settings-row-text">
              <b>{t.name}</b>
              <small>{t.desc}</small>
            </div>
            <div className="settings-row-control">
              <span className={chip.cls}>{chip.text}</span>
              <Button disabled={locked} onClick={() => void connect(t.target)}>
                {busy === t.target ? "연결 중…" : connected ? "다시 연결" : "연결"}
              </Button>
            </div>
          </div>
        );
      })}
      {stale && (
        <div className="notice warn">
          <Icon name="info" size={16} />
          <span>앱 설치 위치가 바뀌어 AI 앱이 예전 경로를 찾고 있어요.</span>
          <Button className="small" onClick={() => void repair()}>
            경로 고치기
          </Button>
        </div>
      )}
      <div className="settings-row">
        <div className="settings-row-text">
          <b>연결 확인</b>
          <small>브렐로마시 MCP 서버를 실제로 띄워 응답하는지 확인합니다</small>
        </div>
        <div className="settings-row-control">
          {selftest !== null && <span className="muted mcp-selftest">{selftest}</span>}
          <Button disabled={locked} onClick={() => void test()}>
            {busy === "test" ? "확인 중…" : "지금 확인"}
          </Button>
        </div>
      </div>
      {info && (
        <div className="mcp-commands">
          <b>직접 연결하기</b>
          <small>터미널에 아래 명령을 붙여 넣어도 됩니다</small>
          <div className="mcp-tabs" role="tablist">
            {mcpTargets.map(
              (t) =>
                t.command && (
                  <button
                    key={t.command}
                    type="button"
                    role="tab"
                    aria-selected={command === t.command}
                    className={command === t.command ? "mcp-tab on" : "mcp-tab"}
                    onClick={() => setCommand(t.command)}
                  >
                    {t.name}
                  </button>
                ),
            )}
          </div>
          <pre className="mcp-command">{text(info[command])}</pre>
          <Button className="small" onClick={() => void copy()}>
            <Icon name="copy" size={14} /> 복사
          </Button>
        </div>
      )}
    </div>
  );
}
