import { describe, expect, it } from "vitest";
import { builtinTemplates, templateCategories } from "./builtinTemplates";

// The catalogue as the product defines it: id, name, category, layout, theme, then either the root
// of a root-only template ("=text", or "" for none) or the root, the branches and the item total.
const TABLE = `
blank|빈 맵|basic|mindMap|dancheong|=
meeting|회의록|meeting|logicalStructure|bada|회의록|회의 정보/안건/논의 내용/결정 사항/할 일/다음 회의|11
weekly|주간 업무 보고|meeting|logicalStructure|meok|주간 업무 보고|지난주 한 일/이번 주 할 일/이슈와 리스크/지표|8
project|프로젝트 계획|plan|mindMap|dancheong|프로젝트 계획|목표/범위/일정/역할/예산/리스크|13
bizplan|사업계획서|biz|mindMap|saekdong|사업계획서|문제 인식/해결책/시장/수익 모델/실행 계획/팀과 자금|13
study|공부 노트|study|logicalStructure|beotkkot|과목 · 단원명|핵심 개념/예시/자주 틀리는 부분/기출·연습 문제/복습 계획|8
swot|SWOT 분석|biz|mindMap|hanji|SWOT 분석|강점 (S)/약점 (W)/기회 (O)/위협 (T)|4
brainstorm|브레인스토밍|think|mindMap|bamhaneul|아이디어 주제|누구를 위해?/무엇을?/어떻게?/왜 지금?/엉뚱한 생각|0
blank-tree|빈 트리|basic|logicalStructure|meok|=중심 주제
blank-org|빈 조직도|basic|catalogOrganization|bada|=조직 이름
blank-timeline|빈 타임라인|basic|timeline|saekdong|=프로젝트 일정
blank-fishbone|빈 피쉬본|basic|fishbone|hanji|=해결할 문제
kickoff|킥오프 회의|meeting|mindMap|bada|킥오프 회의|왜 하나/무엇을 만드나/누가/언제/어떻게 일하나/질문과 우려|11
monthly|월간 보고|meeting|logicalStructure|dancheong|월간 보고|요약/주요 성과/지표/이슈/다음 달 계획|9
retro|회고 (KPT)|meeting|mindMap|beotkkot|회고|Keep · 계속할 것/Problem · 문제/Try · 시도할 것/실행 항목|5
one-on-one|1:1 면담|meeting|logicalStructure|hanji|1:1 면담|근황/진행 중인 일/고민과 요청/성장/합의 사항|7
roadmap|제품 로드맵|plan|timeline|saekdong|제품 로드맵|1분기/2분기/3분기/4분기|8
wbs|업무 분류 (WBS)|plan|catalogOrganization|bada|프로젝트명|1. 기획/2. 디자인/3. 개발/4. 출시|9
event|행사 기획|plan|mindMap|beotkkot|행사 기획|개요/장소/프로그램/홍보/예산/준비물 점검|13
launch|출시 체크리스트|plan|logicalStructure|meok|출시 체크리스트|제품/문서/마케팅/운영/출시 후|12
content|콘텐츠 기획|plan|mindMap|saekdong|콘텐츠 기획|주제/대상/구성/자료/배포|11
lean|린 캔버스|biz|mindMap|dancheong|린 캔버스|고객/문제/고유 가치/해결책/채널/수익/비용/핵심 지표/경쟁 우위|11
competitor|경쟁사 분석|biz|logicalStructure|bada|경쟁사 분석|우리/경쟁사 A/경쟁사 B/시사점|11
marketing|마케팅 계획|biz|mindMap|beotkkot|마케팅 계획|목표/고객/메시지/채널/일정/측정|12
okr|OKR|biz|logicalStructure|dancheong|올해 OKR|목표 1 · 고객이 사랑하는 제품/목표 2 · 지속 가능한 성장/목표 3 · 일하기 좋은 팀|6
persona|고객 페르소나|biz|mindMap|hanji|고객 페르소나|기본 정보/하루 일과/목표/불편과 걱정/정보를 얻는 곳/구매 결정 기준|7
cause|원인 분석|think|fishbone|hanji|해결할 문제|사람/방법/도구/환경/재료/측정|6
decision|의사결정|think|logicalStructure|meok|결정할 문제|선택지 A/선택지 B/선택지 C/판단 기준/결론|10
why5|5 Why|think|logicalStructure|dancheong|문제|왜 1/해결책|4
6hats|여섯 색깔 모자|think|mindMap|saekdong|주제|흰 모자 · 사실/빨간 모자 · 감정/검은 모자 · 위험/노란 모자 · 이점/초록 모자 · 아이디어/파란 모자 · 정리|6
book|독서 노트|study|mindMap|hanji|책 제목|책 정보/핵심 내용/좋은 문장/내 생각/적용할 점|7
lecture|강의 정리|study|logicalStructure|bada|강의명|강의 개요/주요 내용/질문/과제|7
exam|시험 대비|study|mindMap|beotkkot|시험 대비|시험 정보/과목별 계획/약점/공부 일정/컨디션 관리|9
lesson|수업 지도안|study|logicalStructure|saekdong|수업 지도안|학습 목표/도입/전개/정리/평가|7
goals|올해 목표|life|mindMap|saekdong|올해 목표|건강/일·커리어/배움/관계/돈/취미·여가|9
travel|여행 계획|life|mindMap|bada|여행 계획|기본 정보/일정/숙소/교통/맛집·볼거리/준비물|11
weekly-plan|주간 계획|life|logicalStructure|beotkkot|이번 주 계획|월요일/화요일/수요일/목요일/금요일/주말/이번 주 꼭 할 일|0
budget|가계부·예산|life|logicalStructure|meok|이번 달 예산|수입/고정 지출/생활비/저축·투자/남은 돈|8
career|이력·자기소개|life|mindMap|dancheong|나|경력/기술/프로젝트/지원 동기/강점과 약점/면접 예상 질문|5
`
  .trim()
  .split("\n")
  .map((row) => row.split("|"));

/** Reads an outline back: its root, and per section the heading and the list lines with their indent. */
function readOutline(markdown: string) {
  const [first, ...rest] = markdown.split("\n");
  const sections: Array<{ heading: string; items: Array<{ indent: number; text: string }> }> = [];
  const stray: string[] = [];
  for (const line of rest) {
    const item = /^( *)- (.+)$/.exec(line);
    if (line.startsWith("## ")) sections.push({ heading: line.slice(3), items: [] });
    else if (item && sections.length) sections.at(-1)!.items.push({ indent: item[1].length, text: item[2] });
    else stray.push(line);
  }
  return { root: /^# (.+)$/.exec(first)?.[1], sections, stray };
}

describe("the built-in catalogue", () => {
  it("has the 39 templates in display order with their names, categories, layouts and themes", () => {
    expect(builtinTemplates.map((t) => [t.id, t.name, t.cat, t.layout, t.theme])).toEqual(
      TABLE.map((r) => r.slice(0, 5)),
    );
    const cats = new Set(templateCategories.map((c) => c.id));
    expect(cats.size).toBe(8);
    for (const t of builtinTemplates) expect(cats.has(t.cat) && t.cat !== "all", t.id).toBe(true);
  });

  it.each(TABLE.map((r) => [r[0], r] as const))("%s: root, branches and items as defined", (_id, row) => {
    const tpl = builtinTemplates.find((t) => t.id === row[0])!;
    if (row[5].startsWith("=")) {
      expect(tpl.markdown).toBeUndefined();
      expect(tpl.root).toBe(row[5].slice(1) || undefined);
      return;
    }
    const { root, sections, stray } = readOutline(tpl.markdown!);
    expect(root).toBe(row[5]);
    expect(sections.map((s) => s.heading)).toEqual(row[6].split("/"));
    expect(sections.reduce((n, s) => n + s.items.length, 0)).toBe(Number(row[7]));
    expect(stray, "no notes or other lines").toEqual([]);
    if (tpl.id === "why5") {
      // The chain of whys: each one nested under the one before.
      expect(sections[0].items.map((i) => i.indent)).toEqual([0, 2, 4, 6]);
      expect(sections[0].items.at(-1)!.text).toBe("왜 5 · 근본 원인");
    } else {
      for (const s of sections) {
        expect(s.items.length, s.heading).toBeLessThanOrEqual(3);
        expect(s.items.every((i) => i.indent === 0)).toBe(true);
      }
    }
  });
});
