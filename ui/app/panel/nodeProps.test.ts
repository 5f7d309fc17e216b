// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import type { MindMap } from "../../editor/engine/facade/MindMap";
import { createEngine, settle, tree } from "../../editor/engine/testing/engineFixture";
import {
  generatedTags,
  normalizeLink,
  progressPie,
  tagsAfterEdit,
  userTagText,
  writeDueAndWho,
  type CommandRunner,
} from "./nodeProps";

describe("due-date tags use the local calendar day of the text", () => {
  const savedTz = process.env.TZ;
  afterEach(() => {
    process.env.TZ = savedTz;
  });
  // 23:30 UTC on 10 March: already 11 March in Seoul, still 10 March in Los Angeles.
  const now = new Date(Date.UTC(2026, 2, 10, 23, 30));
  const RED = { fill: "#FDE2E2", color: "#B42318" };
  const BLUE = { fill: "#E2ECFD", color: "#1D4ED8" };
  it.each([
    { tz: "Asia/Seoul", due: "2026-03-10", label: "마감 3/10", style: RED },
    { tz: "Asia/Seoul", due: "2026-03-11", label: "마감 3/11", style: BLUE },
    { tz: "America/Los_Angeles", due: "2026-03-09", label: "마감 3/9", style: RED },
    { tz: "America/Los_Angeles", due: "2026-03-10", label: "마감 3/10", style: BLUE },
    { tz: "America/Los_Angeles", due: "2026-03-11", label: "마감 3/11", style: BLUE },
  ])("$tz, due $due", ({ tz, due, label, style }) => {
    process.env.TZ = tz;
    expect(generatedTags(due, "", now)).toEqual([{ text: label, bmap: true, style }]);
  });

  it("puts the assignee first and ignores a date that is not one", () => {
    expect(generatedTags("2026-13-01", "Kim", now).map((t) => t.text)).toEqual(["@Kim"]);
    expect(generatedTags("2026-04-02", "Kim", now).map((t) => t.text)).toEqual(["@Kim", "마감 4/2"]);
  });
});

describe("the assignee written on two nodes and cleared from one", () => {
  let mm: MindMap | null = null;
  afterEach(() => {
    mm?.destroy();
    mm = null;
  });

  it("regenerates only the generated tags and keeps the user's own", async () => {
    const data = tree(["root", ["A", "B"]]);
    const styled = { text: "중요", style: { fill: "#000" } };
    data.children![0].data.tag = ["x", styled];
    data.children![1].data.tag = ["y"];
    data.children![1].data.bmapDue = "2099-01-05";
    mm = createEngine(data).mindMap;
    await settle(mm);
    const run: CommandRunner = (name, ...args) => mm!.execCommand(name, ...args);
    const [a, b] = mm.renderer.root!.children;
    writeDueAndWho(run, a, "", "Kim");
    writeDueAndWho(run, b, "2099-01-05", " Kim ");
    writeDueAndWho(run, a, "", "");
    await settle(mm);

    const A = mm.renderer.findNodeByUid("A")!.getData();
    const B = mm.renderer.findNodeByUid("B")!.getData();
    expect(JSON.stringify(A.tag)).toBe(JSON.stringify(["x", styled]));
    expect("bmapWho" in A && A.bmapWho !== undefined).toBe(false);
    expect(B.bmapWho).toBe("Kim");
    expect(B.tag).toEqual([
      "y",
      { text: "@Kim", bmap: true, style: { fill: "#ECE5FA", color: "#5B3FA8" } },
      { text: "마감 1/5", bmap: true, style: { fill: "#E2ECFD", color: "#1D4ED8" } },
    ]);
    // The saved map carries no empty key for the cleared assignee.
    expect(JSON.stringify(mm.getData())).not.toContain('bmapWho":null');
  });
});

describe("editing the tag field", () => {
  const styled = { text: "긴급", style: { fill: "#f00" } };
  const who = { text: "@Kim", bmap: true, style: { fill: "#ECE5FA", color: "#5B3FA8" } };
  const tags = ["a, b", styled, "c", who];

  it("shows only the user's tags", () => {
    expect(userTagText(tags)).toBe("a, b, 긴급, c");
  });

  it.each([
    { what: "a tag added", text: "긴급, c, d", want: [styled, "c", "d", who] },
    { what: "all user tags removed", text: " , ", want: [who] },
    { what: "a styled tag renamed", text: "급함", want: ["급함", who] },
  ])("$what keeps unchanged tag objects and the generated tags", ({ text, want }) => {
    expect(tagsAfterEdit(tags, text)).toEqual(want);
  });
});

describe("a typed link", () => {
  it.each([
    ["example.com", "https://example.com"],
    ["  https://a.kr/x?y=1  ", "https://a.kr/x?y=1"],
    ["localhost:3000/a", "https://localhost:3000/a"],
    ["mailto:kim@example.com", "mailto:kim@example.com"],
    ["tel:+82-2-000", "tel:+82-2-000"],
    ["brellowmarsh://map/%EA%B3%84%ED%9A%8D", "brellowmarsh://map/%EA%B3%84%ED%9A%8D"],
    ["", ""],
  ])("%j is stored as %j", (typed, stored) => {
    expect(normalizeLink(typed)).toEqual({ ok: true, url: stored });
  });

  it.each(["javascript:alert(1)", "file:///etc/passwd", "data:text/html,<b>x</b>", "ftp://example.com"])(
    "%j is refused",
    (typed) => {
      expect(normalizeLink(typed)).toEqual({ ok: false });
    },
  );
});

it("draws progress slices clockwise from 12 o'clock", () => {
  expect(progressPie(25)).toBe("M10 10 L10 4.5 A 5.5 5.5 0 0 1 15.50 10.00 Z");
  expect(progressPie(75)).toBe("M10 10 L10 4.5 A 5.5 5.5 0 1 1 4.50 10.00 Z");
});
