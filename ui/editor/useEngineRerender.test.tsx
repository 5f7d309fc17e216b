// @vitest-environment jsdom
import { act } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, expect, it, vi } from "vitest";
import type { MindMap } from "./engine/facade/MindMap";
import { createEngine, settle, tree } from "./engine/testing/engineFixture";
import { useEngineRerender } from "./useEngineRerender";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

afterEach(() => vi.unstubAllGlobals());

it("redraws once per animation frame however many events and resizes arrive, and stops with the component", async () => {
  const { mindMap } = createEngine(tree(["root", ["A"]]));
  await settle(mindMap);
  const frames: FrameRequestCallback[] = [];
  vi.stubGlobal("requestAnimationFrame", (cb: FrameRequestCallback) => frames.push(cb));
  vi.stubGlobal("cancelAnimationFrame", () => undefined);
  const runFrames = () => act(() => frames.splice(0).forEach((cb) => cb(0)));
  let renders = 0;
  function Overlay({ engine }: { engine: MindMap }) {
    useEngineRerender(engine, ["scale", "translate"]);
    renders++;
    return null;
  }
  const host = document.createElement("div");
  const root = createRoot(host);
  act(() => root.render(<Overlay engine={mindMap} />));
  const base = renders;

  for (let i = 0; i < 5; i++) mindMap.emit("scale", 1 + i / 10);
  mindMap.emit("translate", 3, 4);
  window.dispatchEvent(new Event("resize"));
  mindMap.emit("node_active", null, []);
  expect(frames).toHaveLength(1);
  runFrames();
  expect(renders).toBe(base + 1);

  window.dispatchEvent(new Event("resize"));
  runFrames();
  expect(renders).toBe(base + 2);

  act(() => root.unmount());
  mindMap.emit("scale", 2);
  window.dispatchEvent(new Event("resize"));
  expect(frames).toHaveLength(0);
  mindMap.destroy();
});
