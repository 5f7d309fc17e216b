// The settings page's about section: the program, what this version brought, the update rows, the
// maker, feedback, and the open-source notices read from the page's own files.
import { useState, type ReactNode } from "react";
import { appTitle, appVersion } from "../../identity";
import { Button } from "../../ui/Button";
import { Icon } from "../../ui/icons";
import { MAKER, subjectParticle } from "./maker";

const RELEASE_NOTES = [
  "새 버전이 나오면 상태 표시줄에 알려 줍니다 (설정 › 정보에서 끌 수 있어요)",
  "AI 설정을 한곳에 모았습니다. 'AI 앱에 브렐로마시 연결' 탭에서 Claude Code, Claude Desktop, Codex (ChatGPT), Gemini CLI를 연결해요",
  "Claude Code, Codex (ChatGPT), Gemini CLI의 로그인 상태를 보여 주고 버튼 하나로 로그인하거나 설치해요. 자동 선택은 로그인된 도구만 고릅니다",
  "넓은 창에서는 시작 화면이 가운데에 오고, 설정 화면이 더 넉넉해졌어요",
  "창 맨 위의 탭 한 줄로 창을 옮기고, 창 크기와 위치를 기억합니다",
  "화면 테마 여섯 가지(밝게·어둡게·크림·숲·라벤더·밤바다)와 강조색 일곱 가지",
  "목록, 리본, 상태 표시줄, 맵 바탕에 오른쪽 클릭 메뉴",
  "맵 목록에서 이름 바꾸기(F2), 복제, 링크 복사, 파일 위치 열기",
  "Claude Code, Codex, Gemini CLI 로그인이나 API 키, Ollama·LM Studio 같은 내 PC의 AI로 맵과 대화하고 정리해요. 붙여 넣은 화면 캡처도 AI가 봅니다",
  "설치 없이 브라우저에서 보는 HTML 파일 하나로 공유",
  "새 맵의 기본 레이아웃과 테마, 시작 화면, 움직임 줄이기 설정. 설정 화면은 제목 줄을 끌어 옮길 수 있어요",
];

export function AboutSection({
  updateRows,
  openUrl,
}: {
  updateRows?: ReactNode;
  openUrl: (url: string) => void;
}) {
  const [notices, setNotices] = useState<string | null>(null);
  const showNotices = async () => {
    try {
      const res = await fetch("/THIRD_PARTY_NOTICES.md");
      if (!res.ok) throw new Error(String(res.status));
      setNotices(await res.text());
    } catch {
      setNotices("불러오지 못했습니다");
    }
  };
  return (
    <div className="settings-about">
      <div className="about-card">
        <img src="/logo.svg" width={48} height={48} alt="" />
        <div>
          <b>
            {appTitle} {appVersion}
          </b>
          <small>한국어에 맞춘 무료 마인드맵 · 맵은 내 PC에만 저장됩니다</small>
        </div>
      </div>

      <section className="settings-block">
        <b>{appVersion} 주요 내용</b>
        <ul className="release-notes">
          {RELEASE_NOTES.map((note) => (
            <li key={note}>{note}</li>
          ))}
        </ul>
      </section>

      {updateRows}

      <div className="settings-row">
        <div className="settings-row-text">
          <b>만든 사람</b>
          <small>
            {MAKER.name + subjectParticle(MAKER.name)} 만들고 가꿉니다. 소식과 사용 팁은 블로그에 올려요.
          </small>
        </div>
        <div className="settings-row-control">
          <Button onClick={() => openUrl(MAKER.url)}>
            <Icon name="link" size={14} /> 블로그 방문
          </Button>
        </div>
      </div>

      <div className="settings-row">
        <div className="settings-row-text">
          <b>의견 보내기</b>
          <small>불편한 점이나 바라는 기능은 블로그에 남겨 주세요</small>
        </div>
        <div className="settings-row-control">
          <Button onClick={() => openUrl(MAKER.url)}>{MAKER.label}</Button>
        </div>
      </div>

      <div className="settings-row">
        <div className="settings-row-text">
          <b>오픈소스 라이선스</b>
          <small>브렐로마시에 쓰인 오픈소스 구성 요소와 라이선스</small>
        </div>
        <div className="settings-row-control">
          <Button onClick={() => void showNotices()}>보기</Button>
        </div>
      </div>
      {notices !== null && <pre className="notices">{notices}</pre>}
    </div>
  );
}
