// @vitest-environment jsdom
// The panel's fields against a real engine: what leaving a field writes, and to which node.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { MindMap } from "../../editor/engine/facade/MindMap";
import { createEngine, settle, tree } from "../../editor/engine/testing/engineFixture";
import { flushPendingEdits, holdsTypedText, onHeldTyping, takeTypedText } from "../../editor/pendingEdits";
import { getToastState, resetToasts } from "../ui/toast";
import { LINK_REFUSED, PropertiesPanel } from "./PropertiesPanel";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let mm: MindMap;
let root: Root;
let host: HTMLElement;
let commands: string[];

const node = (uid: string) => mm.renderer.findNodeByUid(uid)!;

function show(uid: string) {
  act(() =>
    root.render(
      <PropertiesPanel
        node={node(uid)}
        rootFallback={false}
        run={(name, ...args) => {
          commands.push(name);
          mm.execCommand(name, ...args);
        }}
        findNode={(u) => mm.renderer.findNodeByUid(u) ?? null}
        branchColors={["#111111"]}
        mapList={[{ id: "계획", title: "계획", updatedAt: 0, nodeCount: 1 }]}
        openMapId="지금"
      />,
    ),
  );
}

const field = (name: string) => host.querySelector<HTMLInputElement>(`[data-field="${name}"]`)!;
const title = () => host.querySelector<HTMLTextAreaElement>(".props-title")!;

/** Types into a field as a user would: React sees the native input event. */
function type(el: HTMLInputElement | HTMLTextAreaElement, text: string) {
  act(() => el.focus());
  const proto =
    el instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
  act(() => {
    Object.getOwnPropertyDescriptor(proto, "value")!.set!.call(el, text);
    el.dispatchEvent(new Event("input", { bubbles: true }));
  });
}
const leave = (el: HTMLElement) => act(() => el.blur());

beforeEach(async () => {
  const data = tree(["root", ["A", "B"]]);
  data.children![0].data = {
    ...data.children![0].data,
    text: "<p>old</p>",
    richText: true,
    hyperlink: "brellowmarsh://map/%EA%B3%84%ED%9A%8D",
    hyperlinkTitle: "계획",
    tag: [{ text: "긴급", style: { fill: "#f00" } }, "a, b"],
  };
  mm = createEngine(data).mindMap;
  await settle(mm);
  host = document.createElement("div");
  document.body.appendChild(host);
  root = createRoot(host);
  commands = [];
  resetToasts();
});

afterEach(() => {
  act(() => root.unmount());
  host.remove();
  mm.destroy();
});

describe("leaving a field", () => {
  it("without typing writes nothing: the map link and the styled tags stay", () => {
    show("A");
    // The tag field sits in the closed section that a request for the tag field opens.
    act(() => window.dispatchEvent(new CustomEvent("bmap-open-field", { detail: "tag" })));
    expect(field("link").value).toBe("");
    expect(field("link").placeholder).toBe("다른 맵에 연결됨");
    for (const el of [field("link"), field("tag"), field("note"), title()]) {
      act(() => el.focus());
      leave(el);
    }
    expect(commands).toEqual([]);
    expect(node("A").getData("hyperlink")).toBe("brellowmarsh://map/%EA%B3%84%ED%9A%8D");
  });

  it("stores a title typed on a rich-text node as plain text", () => {
    show("A");
    expect(title().value).toBe("old");
    type(title(), "a<b>c");
    leave(title());
    expect(node("A").getData("text")).toBe("a<b>c");
    expect(node("A").getData("richText")).toBe(false);
  });

  it.each([
    { typed: "example.com", stored: "https://example.com" },
    { typed: "javascript:alert(1)", stored: "brellowmarsh://map/%EA%B3%84%ED%9A%8D" },
  ])("stores the link $typed as $stored", ({ typed, stored }) => {
    show("A");
    type(field("link"), typed);
    leave(field("link"));
    expect(node("A").getData("hyperlink")).toBe(stored);
    if (stored !== "https://example.com") {
      expect(getToastState().error).toBe(LINK_REFUSED);
      expect(field("link").value).toBe("");
    }
  });
});

describe("a rebuild while typing", () => {
  it("keeps the half-typed text while the node stays, and writes it to that node when the selection moves", async () => {
    show("A");
    type(field("note"), "반쯤");
    // An outside change to the same note redraws the panel around the same node.
    act(() => mm.execCommand("SET_NODE_NOTE", node("A"), "밖에서"));
    show("A");
    expect(field("note").value).toBe("반쯤");
    // The selection moves before the field is left: the panel now shows B.
    show("B");
    await act(async () => {});
    expect(node("A").getData("note")).toBe("반쯤");
    expect(node("B").getData("note") ?? "").toBe("");
    expect(field("note").value).toBe("");
  });
});

describe("a map switch while typing", () => {
  it("writes the half-typed note into the map it was typed for before another map is put in", async () => {
    show("A");
    type(field("note"), "반쯤");
    // What the document host does before it opens another map (a copy keeps the same uids).
    flushPendingEdits();
    expect(node("A").getData("note")).toBe("반쯤");
    act(() => mm.setData(tree(["root", ["A", "B"]])));
    await settle(mm);
    show("A");
    act(() => field("note").focus());
    leave(field("note"));
    expect(node("A").getData("note") ?? "").toBe("");
  });
});

describe("a save asked for while typing", () => {
  it("writes the text typed so far, the field staying focused; leaving writes only what came after", () => {
    show("A");
    type(field("note"), "바다");
    // What Ctrl+S has the document host do.
    act(() => takeTypedText(mm, false));
    expect(node("A").getData("note")).toBe("바다");
    expect(document.activeElement).toBe(field("note"));
    expect(field("note").value).toBe("바다");
    type(field("note"), "바다 전망");
    leave(field("note"));
    expect(node("A").getData("note")).toBe("바다 전망");
    expect(commands).toEqual(["SET_NODE_NOTE", "SET_NODE_NOTE"]);
    // Nothing new typed: nothing more is written.
    act(() => field("note").focus());
    act(() => takeTypedText(mm, false));
    leave(field("note"));
    expect(commands).toHaveLength(2);
  });
});

describe("what the field tells the document host", () => {
  it("holds typed text from the first key until it is left, and tells each change", () => {
    let told = 0;
    const stop = onHeldTyping(() => told++);
    try {
      show("A");
      act(() => field("note").focus());
      expect(holdsTypedText()).toBe(false);
      type(field("note"), "바다 전망");
      expect([holdsTypedText(), told]).toEqual([true, 1]);
      leave(field("note"));
      expect([holdsTypedText(), told, node("A").getData("note")]).toEqual([false, 2, "바다 전망"]);
    } finally {
      stop();
    }
  });
});
