// @vitest-environment jsdom
// The engine's typed command and event maps, their extension by plug-ins, and the settled signal.
import { afterEach, describe, expect, it } from "vitest";
import { createEngine, renderEnd, tree } from "../testing/engineFixture";
import type { CommandName } from "./commands";
import type { MindMap } from "./MindMap";

// A plug-in's own command and event, added the way plug-ins add theirs.
declare module "./commands" {
  interface EngineCommands {
    TEST_ONLY_ECHO: [text: string, times?: number];
  }
}
declare module "./events" {
  interface EngineEvents {
    test_only_echoed: [text: string];
  }
}

let engines: MindMap[] = [];
afterEach(() => {
  engines.forEach((m) => m.destroy());
  engines = [];
});

async function open() {
  const { mindMap } = createEngine(tree(["R", ["A", "B"]]));
  engines.push(mindMap);
  await renderEnd(mindMap);
  await mindMap.whenSettled();
  return mindMap;
}

describe("typed commands and events", () => {
  it("rejects misspelt names and wrong arguments at compile time", async () => {
    const mm = await open();
    const a = mm.renderer.findNodeByUid("A")!;
    // Never called: the type checker reads these lines, the test runner only defines them.
    const misuse = () => {
      // @ts-expect-error a misspelt command name
      mm.execCommand("INSERT_NODES");
      // @ts-expect-error a text where a node is expected
      mm.execCommand("SET_NODE_TEXT", "A", "text");
      // @ts-expect-error a number where a text is expected
      mm.execCommand("SET_NODE_TEXT", a, 42);
      // @ts-expect-error a misspelt method name (plug-ins on the engine are not typed as anything)
      mm.execCommnd("BACK");
      // @ts-expect-error a misspelt event name
      mm.on("node_actived", () => {});
      // @ts-expect-error a listener that expects a text where a number comes
      mm.on("scale", (scale: string) => scale.length);
      // @ts-expect-error a payload of the wrong type
      mm.emit("translate", "1", "2");
    };
    expect(misuse).toBeTypeOf("function");
  });

  it("an unknown command name throws instead of doing nothing, and records no undo step", async () => {
    const mm = await open();
    const ran: string[] = [];
    mm.on("afterExecCommand", (name) => ran.push(name));
    expect(() => mm.execCommand("INSERT_NODES" as CommandName)).toThrow(
      "unknown engine command: INSERT_NODES",
    );
    expect(ran).toEqual([]);
    expect(mm.isSettled()).toBe(true);
  });

  it("runs a command and an event a plug-in added to the maps", async () => {
    const mm = await open();
    const heard: string[] = [];
    mm.command.add("TEST_ONLY_ECHO", (text, times = 1) => {
      for (let i = 0; i < times; i++) mm.emit("test_only_echoed", text);
    });
    mm.on("test_only_echoed", (text) => heard.push(text));
    mm.execCommand("TEST_ONLY_ECHO", "hi", 2);
    expect(heard).toEqual(["hi", "hi"]);
  });
});

describe("settled signal", () => {
  it("resolves only after the render, the selection event and the undo snapshot a command starts", async () => {
    const mm = await open();
    const seen: string[] = [];
    mm.on("node_tree_render_end", () => seen.push("render"));
    mm.on("node_active", () => seen.push("active"));
    mm.on("data_change", () => seen.push("history"));
    mm.execCommand("GO_TARGET_NODE", "A");
    mm.execCommand("INSERT_NODE", false);
    expect(mm.isSettled()).toBe(false);
    await mm.whenSettled();
    expect(mm.isSettled()).toBe(true);
    expect(new Set(seen)).toEqual(new Set(["render", "active", "history"]));
    expect(mm.command.history).toHaveLength(2);
    expect(mm.renderer.root!.children.map((n) => n.getData("text"))).toEqual(["A", "二级节点", "B"]);
  });
});
