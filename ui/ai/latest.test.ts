import { describe, expect, it } from "vitest";
import { committedText, isCommitEnter, latestOnly } from "./latest";

describe("latestOnly", () => {
  it("an earlier choice that finishes last is not current", async () => {
    const gates: ((v: string) => void)[] = [];
    const pick = latestOnly((_n: number) => new Promise<string>((r) => gates.push(r)));
    const first = pick(1);
    const second = pick(2);
    gates[1]("openai");
    gates[0]("codex");
    expect(await second).toEqual({ current: true, value: "openai" });
    expect(await first).toEqual({ current: false });
  });
});

describe("committing a field", () => {
  it.each([
    [{ key: "Enter" }, true],
    [{ key: "Enter", isComposing: true }, false],
    [{ key: "Enter", keyCode: 229 }, false],
    [{ key: "a" }, false],
  ])("%j commits: %s", (e, commits) => expect(isCommitEnter(e)).toBe(commits));

  it.each([
    ["  sk-1 ", "sk-1", null],
    [" sk-2", "sk-1", "sk-2"],
    ["", null, null],
    [" ", "sk-1", ""],
  ])("%j over %j gives %j", (text, stored, out) => expect(committedText(text, stored)).toBe(out));
});
