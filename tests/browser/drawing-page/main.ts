// The page of the drawing test and the drawing comparison: one small map that uses every kind of drawn piece (line
// styles, dashes, arrows, rainbow colours, summaries, icons, tags, links, notes, attachments,
// collapsed and selected nodes), drawn in a given layout and line style.
import "../../../ui/fonts/fonts.css";
import { MindMap, RainbowLines } from "../../../ui/editor/engine";
import type { NodeRecord } from "../../../ui/editor/engine";
import { renderEnd as renderEndOf } from "../../../ui/editor/engine/testing/engineFixture";
import { loadPageFonts, pageEngineOptions } from "../../../ui/editor/engine/testing/pageEngine";

MindMap.usePlugin(RainbowLines);

let made = 0;
const leaf = (text: string, data: Record<string, unknown> = {}): NodeRecord => ({
  data: { text, uid: `n${made++}`, ...data },
  children: [],
});
const branch = (text: string, data: Record<string, unknown>, children: NodeRecord[]): NodeRecord => ({
  ...leaf(text, data),
  children,
});

function fixture(): NodeRecord {
  made = 0;
  return branch("브렐로마시 지도", {}, [
    branch(
      "기획",
      {
        uid: "rich",
        icon: ["priority_1", "progress_3"],
        tag: ["중요", { text: "검토", style: { fill: "#3b6cf6" } }],
      },
      [
        leaf("일정 정리", { hyperlink: "https://example.com/", hyperlinkTitle: "예시" }),
        leaf("예산", { note: "메모 본문", lineDasharray: "6,4" }),
        leaf("회의록\n두 줄", { attachmentUrl: "file.txt", attachmentName: "file.txt", isActive: true }),
      ],
    ),
    branch("디자인", { expand: false }, [leaf("시안"), branch("검토", {}, [leaf("하나"), leaf("둘")])]),
    branch(
      "개발",
      {
        showLineMarker: true,
        lineColor: "#e8590c",
        lineWidth: 2,
        generalization: [{ text: "요약", range: [0, 1] }],
      },
      [
        leaf("화면", { icon: ["sign_2"] }),
        leaf("엔진", { tag: ["성능"] }),
        leaf("테스트", { isActive: true }),
      ],
    ),
    branch("배포", { lineMarkerDir: "start", showLineMarker: true, lineDasharray: "2,2", isActive: true }, [
      leaf("Research", { fontWeight: "bold", textDecoration: "underline" }),
      leaf("Review", { fontStyle: "italic", color: "#c92a2a" }),
    ]),
  ]);
}

const el = document.getElementById("map")!;
const mindMap = new MindMap({
  el,
  data: null,
  layout: "logicalStructure",
  ...pageEngineOptions,
});

const renderEnd = () => renderEndOf(mindMap);
const frame = () => new Promise((r) => requestAnimationFrame(() => r(undefined)));

Object.assign(window, {
  mindMap,
  /** Draws the fixture; resolves once it is settled, fitted into the view and painted. */
  async drawFixture(layout: string, lineStyle: string, rainbow: boolean) {
    await loadPageFonts(
      "브렐로마시 지도기획디자인개발배포일정정리예산회의록두줄시안검토하나둘요약화면엔진테스트중요성능메모",
    );
    mindMap.setLayout(layout, true);
    mindMap.setThemeConfig({ lineStyle, lineRadius: 5 }, true);
    (mindMap as unknown as { rainbowLines: RainbowLines }).rainbowLines.updateRainLinesConfig({
      open: rainbow,
    });
    const done = renderEnd();
    mindMap.setData(fixture());
    await done;
    await mindMap.whenSettled();
    mindMap.view.fit();
    await mindMap.whenSettled();
    await frame();
    await frame();
    return document.querySelectorAll("#map svg *").length;
  },
});
document.body.dataset.ready = "1";
