// @vitest-environment jsdom
// The version history's preview and restore against a back end whose reads the test settles by hand.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, expect, it, vi } from "vitest";

const reads = new Map<number, { resolve: (doc: unknown) => void; reject: (e: unknown) => void }>();
vi.mock("../../bridge", () => ({
  api: {
    listVersions: () =>
      Promise.resolve([
        { ts: 2000, nodeCount: 1, title: "계획" },
        { ts: 1000, nodeCount: 1, title: "계획" },
      ]),
    readVersion: (_id: string, ts: number) =>
      new Promise((resolve, reject) => reads.set(ts, { resolve, reject })),
  },
}));

const { default: VersionsDialog } = await import("./VersionsDialog");

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let host: HTMLElement;
const doc = (text: string) => ({ title: "계획", mindMap: { root: { data: { text }, children: [] } } });
const settle = () => act(() => Promise.resolve());
const rows = () => [...host.querySelectorAll<HTMLButtonElement>(".ver-item")];
const restoreButton = () =>
  [...host.querySelectorAll<HTMLButtonElement>("button")].find(
    (b) => b.textContent === "이 버전으로 되돌리기",
  )!;
const preview = () => host.querySelector(".ver-preview")!.textContent;

beforeEach(() => {
  reads.clear();
  host = document.createElement("div");
  document.body.appendChild(host);
  root = createRoot(host);
});
afterEach(() => {
  act(() => root.unmount());
  host.remove();
});

it("shows and restores only the selected version; a failed read says so and restores nothing", async () => {
  const onRestore = vi.fn();
  const message = vi.fn();
  act(() =>
    root.render(
      <VersionsDialog
        mapId="계획"
        onClose={() => {}}
        onRestore={onRestore}
        keepNow={() => Promise.resolve(false)}
        message={message}
      />,
    ),
  );
  await settle();
  await act(async () => reads.get(2000)!.resolve(doc("새 버전")));
  expect(preview()).toBe("새 버전");
  expect(restoreButton().disabled).toBe(false);

  // Right after the pick the newer version's outline is no longer offered.
  act(() => rows()[1].click());
  expect(rows()[1].getAttribute("aria-pressed")).toBe("true");
  expect(preview()).toBe("불러오는 중…");
  expect(restoreButton().disabled).toBe(true);

  await act(async () => reads.get(1000)!.reject("버전을 읽지 못했습니다: 손상됨"));
  expect(preview()).toBe("이 버전을 읽지 못했습니다");
  expect(restoreButton().disabled).toBe(true);
  expect(message).toHaveBeenCalledWith("버전을 읽지 못했습니다: 손상됨", "error");
  act(() => restoreButton().click());
  expect(onRestore).not.toHaveBeenCalled();

  act(() => rows()[0].click());
  await act(async () => reads.get(2000)!.resolve(doc("새 버전")));
  act(() => restoreButton().click());
  expect(onRestore).toHaveBeenCalledWith(doc("새 버전"));
});
