// The catalogue of built-in templates the gallery offers beside the user's own ones. Each outline
// is a root heading, one "## " line per first-level branch and a few "- " prompts under each.

/** One template, built-in or the user's own; the user file stores the same shape. */
export interface TemplateRecord {
  id: string;
  name: string;
  desc: string;
  layout: string;
  theme: string;
  cat: string;
  /** The new map's outline. */
  markdown?: string;
  /** Without an outline: the text of the lone root node. */
  root?: string;
  /** User templates only. */
  createdAt?: number;
}

export interface TemplateCategory {
  id: string;
  label: string;
}

export const templateCategories: readonly TemplateCategory[] = [
  { id: "all", label: "전체" },
  { id: "basic", label: "기본" },
  { id: "meeting", label: "회의·보고" },
  { id: "plan", label: "기획·프로젝트" },
  { id: "biz", label: "비즈니스·전략" },
  { id: "think", label: "문제 해결" },
  { id: "study", label: "학습·교육" },
  { id: "life", label: "개인·생활" },
];

type Section = [heading: string, ...items: string[]];

function outline(root: string, ...sections: Section[]): string {
  const lines = [`# ${root}`];
  for (const [heading, ...items] of sections) {
    lines.push(`## ${heading}`);
    for (const item of items) lines.push(`- ${item}`);
  }
  return lines.join("\n");
}

type Head = Omit<TemplateRecord, "markdown" | "root" | "createdAt">;
const t = (id: string, name: string, desc: string, cat: string, layout: string, theme: string): Head => ({
  id,
  name,
  desc,
  layout,
  theme,
  cat,
});

export const builtinTemplates: readonly TemplateRecord[] = [
  t("blank", "빈 맵", "중심 주제 하나로 시작", "basic", "mindMap", "dancheong"),
  {
    ...t("meeting", "회의록", "안건·논의·결정·할 일", "meeting", "logicalStructure", "bada"),
    markdown: outline(
      "회의록",
      ["회의 정보", "일시 · 장소", "참석자"],
      ["안건", "안건 1", "안건 2", "안건 3"],
      ["논의 내용", "주요 의견", "질문과 답"],
      ["결정 사항", "결정 1"],
      ["할 일", "할 일 1", "담당자 · 기한"],
      ["다음 회의", "일시"],
    ),
  },
  {
    ...t("weekly", "주간 업무 보고", "지난주 성과와 이번 주 계획", "meeting", "logicalStructure", "meok"),
    markdown: outline(
      "주간 업무 보고",
      ["지난주 한 일", "완료한 일", "진행 중인 일"],
      ["이번 주 할 일", "우선순위 1", "우선순위 2", "우선순위 3"],
      ["이슈와 리스크", "이슈", "도움이 필요한 일"],
      ["지표", "핵심 지표"],
    ),
  },
  {
    ...t("project", "프로젝트 계획", "목표·범위·일정·역할·리스크", "plan", "mindMap", "dancheong"),
    markdown: outline(
      "프로젝트 계획",
      ["목표", "최종 목표", "성공 기준"],
      ["범위", "포함", "제외"],
      ["일정", "시작일", "중간 점검", "마감일"],
      ["역할", "책임자", "담당자 · 기한"],
      ["예산", "예상 비용", "예비비"],
      ["리스크", "리스크", "대응 방안"],
    ),
  },
  {
    ...t("bizplan", "사업계획서", "문제·해결·시장·수익·팀", "biz", "mindMap", "saekdong"),
    markdown: outline(
      "사업계획서",
      ["문제 인식", "고객의 문제", "지금 대안의 한계"],
      ["해결책", "핵심 기능", "차별점"],
      ["시장", "목표 시장", "시장 규모", "경쟁 상황"],
      ["수익 모델", "가격", "수익원"],
      ["실행 계획", "단계별 목표", "주요 일정"],
      ["팀과 자금", "팀 구성", "필요 자금"],
    ),
  },
  {
    ...t("study", "공부 노트", "개념·예시·문제·복습", "study", "logicalStructure", "beotkkot"),
    markdown: outline(
      "과목 · 단원명",
      ["핵심 개념", "개념 1", "개념 2"],
      ["예시", "예시 1"],
      ["자주 틀리는 부분", "실수 유형", "헷갈리는 개념"],
      ["기출·연습 문제", "문제 1", "문제 2"],
      ["복습 계획", "복습 날짜"],
    ),
  },
  {
    ...t("swot", "SWOT 분석", "강점·약점·기회·위협", "biz", "mindMap", "hanji"),
    markdown: outline(
      "SWOT 분석",
      ["강점 (S)", "내부의 좋은 점"],
      ["약점 (W)", "내부의 부족한 점"],
      ["기회 (O)", "바깥의 기회"],
      ["위협 (T)", "바깥의 위협"],
    ),
  },
  {
    ...t("brainstorm", "브레인스토밍", "아이디어를 자유롭게 펼치기", "think", "mindMap", "bamhaneul"),
    markdown: outline(
      "아이디어 주제",
      ["누구를 위해?"],
      ["무엇을?"],
      ["어떻게?"],
      ["왜 지금?"],
      ["엉뚱한 생각"],
    ),
  },
  {
    ...t("blank-tree", "빈 트리", "오른쪽으로 뻗는 목록형", "basic", "logicalStructure", "meok"),
    root: "중심 주제",
  },
  {
    ...t("blank-org", "빈 조직도", "위에서 아래로 내려가는 구조", "basic", "catalogOrganization", "bada"),
    root: "조직 이름",
  },
  {
    ...t("blank-timeline", "빈 타임라인", "시간 순서대로 나열", "basic", "timeline", "saekdong"),
    root: "프로젝트 일정",
  },
  {
    ...t("blank-fishbone", "빈 피쉬본", "원인과 결과를 뼈대로", "basic", "fishbone", "hanji"),
    root: "해결할 문제",
  },
  {
    ...t("kickoff", "킥오프 회의", "목적·역할·일정·규칙 맞추기", "meeting", "mindMap", "bada"),
    markdown: outline(
      "킥오프 회의",
      ["왜 하나", "배경", "목표"],
      ["무엇을 만드나", "결과물", "범위"],
      ["누가", "역할 나누기", "결정하는 사람"],
      ["언제", "주요 일정", "마감"],
      ["어떻게 일하나", "소통 방식", "회의 규칙"],
      ["질문과 우려", "질문"],
    ),
  },
  {
    ...t("monthly", "월간 보고", "성과·지표·이슈·다음 달 계획", "meeting", "logicalStructure", "dancheong"),
    markdown: outline(
      "월간 보고",
      ["요약", "한 줄 요약"],
      ["주요 성과", "성과 1", "성과 2"],
      ["지표", "목표 대비 실적", "지난달 대비"],
      ["이슈", "이슈", "원인"],
      ["다음 달 계획", "계획 1", "계획 2"],
    ),
  },
  {
    ...t("retro", "회고 (KPT)", "유지할 것·문제·시도할 것", "meeting", "mindMap", "beotkkot"),
    markdown: outline(
      "회고",
      ["Keep · 계속할 것", "잘된 점"],
      ["Problem · 문제", "아쉬운 점"],
      ["Try · 시도할 것", "다음에 해 볼 것"],
      ["실행 항목", "할 일", "담당자 · 기한"],
    ),
  },
  {
    ...t("one-on-one", "1:1 면담", "근황·진행 상황·고민·성장", "meeting", "logicalStructure", "hanji"),
    markdown: outline(
      "1:1 면담",
      ["근황", "요즘 어떤가요"],
      ["진행 중인 일", "잘되는 일", "막힌 일"],
      ["고민과 요청", "고민", "필요한 도움"],
      ["성장", "배우고 싶은 것"],
      ["합의 사항", "다음까지 할 일"],
    ),
  },
  {
    ...t("roadmap", "제품 로드맵", "분기별 목표와 주요 기능", "plan", "timeline", "saekdong"),
    markdown: outline(
      "제품 로드맵",
      ["1분기", "목표", "주요 기능"],
      ["2분기", "목표", "주요 기능"],
      ["3분기", "목표", "주요 기능"],
      ["4분기", "목표", "주요 기능"],
    ),
  },
  {
    ...t("wbs", "업무 분류 (WBS)", "큰 일을 작은 작업으로 쪼개기", "plan", "catalogOrganization", "bada"),
    markdown: outline(
      "프로젝트명",
      ["1. 기획", "요구 사항 정리", "일정 세우기"],
      ["2. 디자인", "화면 설계", "시안"],
      ["3. 개발", "기능 개발", "테스트", "버그 고치기"],
      ["4. 출시", "배포", "안내"],
    ),
  },
  {
    ...t("event", "행사 기획", "목적·장소·프로그램·홍보·예산", "plan", "mindMap", "beotkkot"),
    markdown: outline(
      "행사 기획",
      ["개요", "목적", "날짜 · 시간", "대상"],
      ["장소", "후보 장소", "예약"],
      ["프로그램", "순서", "연사"],
      ["홍보", "채널", "안내문"],
      ["예산", "항목별 비용", "후원"],
      ["준비물 점검", "준비물", "담당자"],
    ),
  },
  {
    ...t("launch", "출시 체크리스트", "출시 전 빠짐없이 점검", "plan", "logicalStructure", "meok"),
    markdown: outline(
      "출시 체크리스트",
      ["제품", "기능 점검", "버그 확인", "성능 확인"],
      ["문서", "사용 안내", "변경 기록"],
      ["마케팅", "출시 공지", "보도 자료", "소셜 미디어"],
      ["운영", "고객 문의 대응", "모니터링"],
      ["출시 후", "반응 모으기", "고칠 목록"],
    ),
  },
  {
    ...t("content", "콘텐츠 기획", "유튜브·블로그 글감 정리", "plan", "mindMap", "saekdong"),
    markdown: outline(
      "콘텐츠 기획",
      ["주제", "핵심 메시지", "제목 후보"],
      ["대상", "누가 보나", "무엇이 궁금한가"],
      ["구성", "도입", "본론", "마무리"],
      ["자료", "참고 자료", "이미지 · 영상"],
      ["배포", "올릴 곳", "올릴 날짜"],
    ),
  },
  {
    ...t("lean", "린 캔버스", "한 장으로 보는 사업 모델", "biz", "mindMap", "dancheong"),
    markdown: outline(
      "린 캔버스",
      ["고객", "목표 고객", "얼리어답터"],
      ["문제", "가장 큰 문제", "지금 대안"],
      ["고유 가치", "한 문장 가치 제안"],
      ["해결책", "핵심 기능"],
      ["채널", "고객을 만나는 길"],
      ["수익", "수익원"],
      ["비용", "고정비"],
      ["핵심 지표", "잴 숫자"],
      ["경쟁 우위", "따라 하기 어려운 점"],
    ),
  },
  {
    ...t("competitor", "경쟁사 분석", "경쟁사별 강점·약점·가격", "biz", "logicalStructure", "bada"),
    markdown: outline(
      "경쟁사 분석",
      ["우리", "강점", "약점", "가격"],
      ["경쟁사 A", "강점", "약점", "가격"],
      ["경쟁사 B", "강점", "약점", "가격"],
      ["시사점", "배울 점", "차별화할 점"],
    ),
  },
  {
    ...t("marketing", "마케팅 계획", "목표·고객·메시지·채널·측정", "biz", "mindMap", "beotkkot"),
    markdown: outline(
      "마케팅 계획",
      ["목표", "목표 수치", "기간"],
      ["고객", "핵심 고객", "고객의 고민"],
      ["메시지", "핵심 메시지", "한 줄 문구"],
      ["채널", "온라인", "오프라인"],
      ["일정", "준비", "실행"],
      ["측정", "지표", "점검 주기"],
    ),
  },
  {
    ...t("okr", "OKR", "목표와 핵심 결과", "biz", "logicalStructure", "dancheong"),
    markdown: outline(
      "올해 OKR",
      ["목표 1 · 고객이 사랑하는 제품", "핵심 결과 1", "핵심 결과 2"],
      ["목표 2 · 지속 가능한 성장", "핵심 결과 1", "핵심 결과 2"],
      ["목표 3 · 일하기 좋은 팀", "핵심 결과 1", "핵심 결과 2"],
    ),
  },
  {
    ...t("persona", "고객 페르소나", "대표 고객 한 명을 구체적으로", "biz", "mindMap", "hanji"),
    markdown: outline(
      "고객 페르소나",
      ["기본 정보", "이름 · 나이", "직업"],
      ["하루 일과", "아침부터 저녁까지"],
      ["목표", "이루고 싶은 것"],
      ["불편과 걱정", "불편한 점"],
      ["정보를 얻는 곳", "자주 보는 곳"],
      ["구매 결정 기준", "고를 때 보는 것"],
    ),
  },
  {
    ...t("cause", "원인 분석", "피쉬본으로 원인을 갈래별로", "think", "fishbone", "hanji"),
    markdown: outline(
      "해결할 문제",
      ["사람", "원인"],
      ["방법", "원인"],
      ["도구", "원인"],
      ["환경", "원인"],
      ["재료", "원인"],
      ["측정", "원인"],
    ),
  },
  {
    ...t("decision", "의사결정", "선택지별 장단점 비교", "think", "logicalStructure", "meok"),
    markdown: outline(
      "결정할 문제",
      ["선택지 A", "장점", "단점"],
      ["선택지 B", "장점", "단점"],
      ["선택지 C", "장점", "단점"],
      ["판단 기준", "비용", "시간", "위험"],
      ["결론", "최종 선택"],
    ),
  },
  {
    ...t("why5", "5 Why", "왜?를 다섯 번 물어 근본 원인 찾기", "think", "logicalStructure", "dancheong"),
    // The one outline that goes deeper: each "why" hangs under the one before.
    markdown: [
      "# 문제",
      "## 왜 1",
      "- 왜 2",
      "  - 왜 3",
      "    - 왜 4",
      "      - 왜 5 · 근본 원인",
      "## 해결책",
    ].join("\n"),
  },
  {
    ...t("6hats", "여섯 색깔 모자", "여섯 관점으로 생각 정리", "think", "mindMap", "saekdong"),
    markdown: outline(
      "주제",
      ["흰 모자 · 사실", "알고 있는 사실"],
      ["빨간 모자 · 감정", "느낌과 직감"],
      ["검은 모자 · 위험", "걱정되는 점"],
      ["노란 모자 · 이점", "좋은 점"],
      ["초록 모자 · 아이디어", "새로운 생각"],
      ["파란 모자 · 정리", "결론과 다음 단계"],
    ),
  },
  {
    ...t("book", "독서 노트", "책 내용과 내 생각 정리", "study", "mindMap", "hanji"),
    markdown: outline(
      "책 제목",
      ["책 정보", "지은이", "읽은 날짜"],
      ["핵심 내용", "요점 1", "요점 2"],
      ["좋은 문장", "문장"],
      ["내 생각", "느낀 점"],
      ["적용할 점", "해 볼 일"],
    ),
  },
  {
    ...t("lecture", "강의 정리", "강의를 듣고 구조화", "study", "logicalStructure", "bada"),
    markdown: outline(
      "강의명",
      ["강의 개요", "강사 · 날짜", "주제"],
      ["주요 내용", "요점 1", "요점 2", "요점 3"],
      ["질문", "궁금한 점"],
      ["과제", "과제 · 기한"],
    ),
  },
  {
    ...t("exam", "시험 대비", "범위·일정·약점 관리", "study", "mindMap", "beotkkot"),
    markdown: outline(
      "시험 대비",
      ["시험 정보", "날짜", "범위"],
      ["과목별 계획", "과목 1", "과목 2"],
      ["약점", "자주 틀리는 유형", "보충할 단원"],
      ["공부 일정", "이번 주", "시험 전날"],
      ["컨디션 관리", "잠"],
    ),
  },
  {
    ...t("lesson", "수업 지도안", "목표·도입·전개·정리·평가", "study", "logicalStructure", "saekdong"),
    markdown: outline(
      "수업 지도안",
      ["학습 목표", "목표"],
      ["도입", "동기 유발", "지난 수업 확인"],
      ["전개", "활동 1", "활동 2"],
      ["정리", "핵심 요약"],
      ["평가", "평가 방법"],
    ),
  },
  {
    ...t("goals", "올해 목표", "삶의 영역별 목표 세우기", "life", "mindMap", "saekdong"),
    markdown: outline(
      "올해 목표",
      ["건강", "운동", "식습관"],
      ["일·커리어", "목표"],
      ["배움", "배울 것", "읽을 책"],
      ["관계", "가족", "친구"],
      ["돈", "저축 목표"],
      ["취미·여가", "해 보고 싶은 것"],
    ),
  },
  {
    ...t("travel", "여행 계획", "일정·숙소·교통·준비물", "life", "mindMap", "bada"),
    markdown: outline(
      "여행 계획",
      ["기본 정보", "날짜", "함께 가는 사람", "예산"],
      ["일정", "1일차", "2일차"],
      ["숙소", "후보", "예약 확인"],
      ["교통", "가는 길", "현지 교통"],
      ["맛집·볼거리", "가 볼 곳"],
      ["준비물", "챙길 것"],
    ),
  },
  {
    ...t("weekly-plan", "주간 계획", "요일별 할 일 정리", "life", "logicalStructure", "beotkkot"),
    markdown: outline(
      "이번 주 계획",
      ["월요일"],
      ["화요일"],
      ["수요일"],
      ["목요일"],
      ["금요일"],
      ["주말"],
      ["이번 주 꼭 할 일"],
    ),
  },
  {
    ...t("budget", "가계부·예산", "수입과 지출 한눈에", "life", "logicalStructure", "meok"),
    markdown: outline(
      "이번 달 예산",
      ["수입", "월급", "그 밖의 수입"],
      ["고정 지출", "주거비", "통신비"],
      ["생활비", "식비", "교통비"],
      ["저축·투자", "저축"],
      ["남은 돈", "다음 달로"],
    ),
  },
  {
    ...t("career", "이력·자기소개", "취업·이직 준비 정리", "life", "mindMap", "dancheong"),
    markdown: outline(
      "나",
      ["경력", "회사 · 기간"],
      ["기술", "주요 기술"],
      ["프로젝트", "대표 프로젝트"],
      ["지원 동기"],
      ["강점과 약점", "강점"],
      ["면접 예상 질문", "질문 1"],
    ),
  },
];
