import { describe, expect, it } from "vitest";
import { ChatHistories } from "./histories";

const say = (content: string) => ({ role: "user" as const, content });
const texts = (h: ChatHistories, key: string) => h.get(key).map((m) => m.content);

describe("chat conversations across a map's change of id", () => {
  it("moves the conversation, sends a late answer after it, and leaves a new map with the old id its own", () => {
    const h = new ChatHistories();
    h.append("새 마인드맵", say("질문"));
    const mark = h.mark;
    h.rename("새 마인드맵", "분기 계획");
    expect(texts(h, "분기 계획")).toEqual(["질문"]);
    expect(texts(h, "새 마인드맵")).toEqual([]);

    // The answer to the question asked before the rename joins the renamed map's conversation.
    h.append("새 마인드맵", { role: "assistant", content: "답" }, mark);
    expect(texts(h, "분기 계획")).toEqual(["질문", "답"]);

    // A map made later under the old id starts its own conversation and keeps it.
    h.append("새 마인드맵", say("새 맵의 질문"));
    expect(texts(h, "새 마인드맵")).toEqual(["새 맵의 질문"]);
    expect(texts(h, "분기 계획")).toEqual(["질문", "답"]);
  });

  it("follows two renames in a row while an answer is coming", () => {
    const h = new ChatHistories();
    const mark = h.mark;
    h.append("a", say("질문"));
    h.rename("a", "b");
    h.rename("b", "c");
    expect(h.follow("a", mark)).toBe("c");
    h.append("a", { role: "assistant", content: "답" }, mark);
    expect(texts(h, "c")).toEqual(["질문", "답"]);
  });
});

describe("an applied card of a conversation", () => {
  it("is taken once, freed by a failure, and kept with the conversation through a rename", () => {
    const h = new ChatHistories();
    h.append("a", say("질문"));
    const mark = h.mark;
    expect(h.claim("a", "1:0")).toBe(true);
    expect(h.claim("a", "1:0")).toBe(false);
    h.settle("a", "1:0", null, mark);
    expect(h.claim("a", "1:0")).toBe(true);
    h.rename("a", "b");
    h.settle("a", "1:0", "완료: 새 맵 '여행'", mark);
    expect(h.applied("b").get("1:0")).toBe("완료: 새 맵 '여행'");
    expect(h.claim("b", "1:0")).toBe(false);
    expect(h.applied("a").size).toBe(0);
    h.clear("b");
    expect(h.claim("b", "1:0")).toBe(true);
  });
});
