// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from "vitest";

// The store reads local storage once when loaded, so each case loads it afresh.
async function load(stored: Record<string, string> = {}) {
  localStorage.clear();
  for (const [k, v] of Object.entries(stored)) localStorage.setItem(k, v);
  vi.resetModules();
  return import("./sidePanel");
}

beforeEach(() => localStorage.clear());

describe("the side panel's toggles", () => {
  it.each([
    { start: { open: false, side: "props" }, act: "properties", want: { open: true, side: "props" } },
    { start: { open: true, side: "props" }, act: "properties", want: { open: false, side: "props" } },
    { start: { open: true, side: "chat" }, act: "properties", want: { open: true, side: "props" } },
    { start: { open: true, side: "chat" }, act: "chat", want: { open: false, side: "chat" } },
    { start: { open: true, side: "props" }, act: "chat", want: { open: true, side: "chat" } },
    { start: { open: false, side: "props" }, act: "chat", want: { open: true, side: "chat" } },
    { start: { open: true, side: "chat" }, act: "chat on", want: { open: true, side: "chat" } },
    { start: { open: true, side: "props" }, act: "chat off", want: { open: false, side: "chat" } },
  ])("$act from $start", async ({ start, act, want }) => {
    const { sidePanel } = await load({
      "bmap.panel": String(start.open),
      "bmap.side": JSON.stringify(start.side),
    });
    if (act === "properties") sidePanel.toggleProperties();
    else sidePanel.toggleChat(act === "chat" ? undefined : act === "chat on");
    expect(sidePanel.snapshot).toEqual(want);
    // Kept for the next start.
    expect(localStorage.getItem("bmap.panel")).toBe(String(want.open));
    expect(JSON.parse(localStorage.getItem("bmap.side") ?? '"props"')).toBe(want.side);
  });

  it("opens the AI dialog instead of the chat when no map is open", async () => {
    const { sidePanel, toggleChatPanel } = await load();
    const openAiDialog = vi.fn();
    toggleChatPanel(false, openAiDialog);
    expect(openAiDialog).toHaveBeenCalledOnce();
    expect(sidePanel.snapshot.open).toBe(false);
    toggleChatPanel(true, openAiDialog);
    expect(openAiDialog).toHaveBeenCalledOnce();
    expect(sidePanel.snapshot).toEqual({ open: true, side: "chat" });
  });

  it("falls back to a closed properties panel on stored values it does not know", async () => {
    const { sidePanel } = await load({ "bmap.panel": "1", "bmap.side": '"notes"' });
    expect(sidePanel.snapshot).toEqual({ open: false, side: "props" });
  });
});

describe("opening a field", () => {
  it("announces the field after 30 ms and focuses it once the panel has drawn it", async () => {
    vi.useFakeTimers();
    try {
      const { openPanelField, sidePanel } = await load();
      const seen: unknown[] = [];
      window.addEventListener("bmap-open-field", (e) => seen.push((e as CustomEvent).detail));
      const ensure = vi.fn();
      openPanelField("tag", ensure);
      expect(ensure).toHaveBeenCalledOnce();
      expect(sidePanel.snapshot).toEqual({ open: true, side: "props" });
      vi.advanceTimersByTime(29);
      expect(seen).toEqual([]);
      vi.advanceTimersByTime(1);
      expect(seen).toEqual(["tag"]);
      // The panel draws the field only some time later: it is still found and focused.
      vi.advanceTimersByTime(200);
      const panel = document.createElement("aside");
      panel.className = "side-panel";
      panel.innerHTML = '<input data-field="tag">';
      document.body.appendChild(panel);
      vi.advanceTimersByTime(40);
      expect(document.activeElement).toBe(panel.querySelector("input"));
      panel.remove();
    } finally {
      vi.useRealTimers();
    }
  });
});
