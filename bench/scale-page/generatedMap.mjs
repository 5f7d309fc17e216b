// The generated maps every benchmark draws, so that each engine and each window gets the same one.
// Plain JavaScript in the page's own folder: node scripts import it, and the page carries it along
// when it is built inside an older checkout.

const WORDS = ["기획", "디자인", "개발", "테스트", "배포", "회의", "일정", "예산", "Research", "Review"];

/**
 * A tree of `{ id, text, children }`. "balanced": ten children per node, breadth first. "wide": the
 * root's branches hold about the square root of the count in leaves each (100 × 100 at 10,000).
 */
export function generateMap(kind, count) {
  let made = 0;
  const node = () => {
    const n = made++;
    return { id: `n${n}`, text: n ? `${WORDS[n % WORDS.length]} ${n}` : "브렐로마시 지도", children: [] };
  };
  const root = node();
  if (kind === "wide") {
    const per = Math.ceil(Math.sqrt(count));
    while (made < count) {
      const branch = node();
      root.children.push(branch);
      for (let i = 1; i < per && made < count; i++) branch.children.push(node());
    }
    return root;
  }
  const queue = [root];
  for (let head = 0; made < count; head++) {
    for (let i = 0; i < 10 && made < count; i++) {
      const child = node();
      queue[head].children.push(child);
      queue.push(child);
    }
  }
  return root;
}
