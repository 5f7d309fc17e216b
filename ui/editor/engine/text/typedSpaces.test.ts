// @vitest-environment jsdom
// The map's editable text boxes keep runs of spaces as they are, so that the web view inserts the
// space typed rather than a no-break space; a no-break space already in a text goes through an edit
// unchanged. (Typing itself is the real window's: see tests/window/typed_spaces.test.mjs.)
import { afterEach, describe, expect, it } from "vitest";
import { AssociativeLine } from "../associativeLine/AssociativeLine";
import { MindMap } from "../facade/MindMap";
import { createEngine, renderEnd, settle } from "../testing/engineFixture";

MindMap.usePlugin(AssociativeLine);

let engines: MindMap[] = [];
afterEach(() => {
  engines.forEach((m) => m.destroy());
  engines = [];
});

const TEXT = "가\u00a0나  다 ";

async function open() {
  const { mindMap } = createEngine(
    {
      data: { text: "R", uid: "R" },
      children: [
        {
          data: { text: TEXT, uid: "A", associativeLineTargets: ["B"], associativeLineText: { B: TEXT } },
          children: [],
        },
        { data: { text: "B", uid: "B" }, children: [] },
      ],
    },
    { layout: "logicalStructure" },
  );
  engines.push(mindMap);
  await renderEnd(mindMap);
  await settle(mindMap);
  return mindMap;
}

const BOXES: Array<[string, (m: MindMap) => HTMLElement, (m: MindMap) => void, (m: MindMap) => unknown]> = [
  [
    "a topic's text box",
    (m) => (m.emit("node_dblclick", m.renderer.findNodeByUid("A")!, null), m.textEdit.textEditNode!),
    (m) => m.textEdit.hideEditTextBox(),
    (m) => m.renderer.findNodeByUid("A")!.getData("text"),
  ],
  [
    "a relation line's text box",
    (m) => {
      const plugin = m["associativeLine"] as AssociativeLine;
      plugin.showEditTextBox(plugin.lineList[0]);
      return document.querySelector<HTMLElement>(".associative-line-text-edit-warp")!;
    },
    (m) => (m["associativeLine"] as AssociativeLine).hideEditTextBox(),
    (m) => (m.renderer.findNodeByUid("A")!.getData("associativeLineText") as Record<string, string>).B,
  ],
];

describe("spaces in the map's text boxes", () => {
  it.each(BOXES)(
    "%s keeps runs of spaces and hands back its text unchanged",
    async (_n, show, hide, text) => {
      const m = await open();
      const box = show(m);
      await settle(m);
      expect(getComputedStyle(box).whiteSpace).toBe("pre-wrap");
      hide(m);
      await settle(m);
      expect(text(m)).toBe(TEXT);
    },
  );
});
