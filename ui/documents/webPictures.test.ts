import { describe, expect, it } from "vitest";
import type { NodeRecord } from "../editor/engine";
import { createWebPictureNotice, picturesLeftOutText, webPictureAddresses } from "./webPictures";

const n = (image: string | undefined, children: NodeRecord[] = []): NodeRecord => ({
  data: { text: "t", ...(image && { image }) },
  children,
});

describe("web pictures", () => {
  it("finds each web address once, in the tree's order, and no other picture", () => {
    const root = n("https://a.example/1.png", [
      n("data:image/png;base64,AAAA", [n(" http://b.example/2.png")]),
      n("https://a.example/1.png"),
      n("blob:x"),
      n("https://c.example/3.png"),
    ]);
    expect(webPictureAddresses(root)).toEqual([
      "https://a.example/1.png",
      "http://b.example/2.png",
      "https://c.example/3.png",
    ]);
  });

  it("tells once for each map that has them", () => {
    const notice = createWebPictureNotice();
    const withWeb = n(undefined, [n("https://a.example/1.png")]);
    expect(notice("a", n(undefined))).toBe(false);
    expect(notice("b", withWeb)).toBe(true);
    expect(notice("b", withWeb)).toBe(false);
    expect(notice("a", withWeb)).toBe(true);
  });

  it.each([
    [[], null],
    [["https://a/1.png"], "웹 주소의 그림 1개는 넣지 않았습니다: https://a/1.png"],
    [
      ["https://a/1", "https://a/2", "https://a/3", "https://a/4", "https://a/5"],
      "웹 주소의 그림 5개는 넣지 않았습니다: https://a/1, https://a/2, https://a/3 외 2개",
    ],
  ])("says of %j left out: %s", (addresses, text) => {
    expect(picturesLeftOutText(addresses)).toBe(text);
  });
});
