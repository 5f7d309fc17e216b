import { describe, expect, it } from "vitest";
import { MAKER, subjectParticle } from "./maker";

describe("the maker's credit", () => {
  it.each([
    ["브렐로마시 팀", "이"],
    ["가람빛", "이"],
    ["회사", "가"],
    ["브렐로마시 ", "가"],
    ["Team", "가"],
  ])("%s takes %s", (word, particle) => {
    expect(subjectParticle(word)).toBe(particle);
  });

  it("reads as Korean for the maker's own name", () => {
    expect(MAKER.name + subjectParticle(MAKER.name)).toBe("브렐로마시 팀이");
  });
});
