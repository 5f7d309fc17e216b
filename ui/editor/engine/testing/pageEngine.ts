// What the Chromium test pages and the benchmark pages share: the options they draw with (the
// application's font, wrap width and hover padding) and loading the font subsets their texts need,
// so that nodes are measured with the final fonts.
import type { NodeRecord } from "../utils/types";

const font = { fontFamily: "Pretendard Variable" };

export const pageEngineOptions = {
  textAutoWrapWidth: 320,
  hoverRectPadding: 3,
  themeConfig: { root: font, second: font, node: font, generalization: font },
};

/** Loads the regular and bold subsets that cover the given characters. */
export async function loadPageFonts(text: string): Promise<void> {
  await Promise.all(
    ["bold", "normal"].map((w) => document.fonts.load(`${w} 16px "Pretendard Variable"`, text)),
  );
  await document.fonts.ready;
}

/** Loads the subsets that cover the texts of a tree's nodes. */
export async function loadPageFontsFor(root: NodeRecord): Promise<void> {
  const chars = new Set<string>();
  const visit = (r: NodeRecord) => {
    for (const c of String(r.data.text ?? "")) chars.add(c);
    r.children?.forEach(visit);
  };
  visit(root);
  await loadPageFonts([...chars].join(""));
}
