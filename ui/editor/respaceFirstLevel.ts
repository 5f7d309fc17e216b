// Organisation charts: first-level branches stand a fixed gap apart, subtree edge to subtree edge,
// and the row is centred under the root (the layouts' own spacing leaves wide gaps between them).

export interface RespaceNode {
  left: number;
  width: number;
  isRoot?: boolean;
  children: RespaceNode[];
  hasCustomPosition(): boolean;
  nodeData: { data: { expand?: boolean } };
}

export interface RespaceLayout<N extends RespaceNode> {
  /** Horizontal extent of a node's subtree, summaries included. */
  subtreeExtent(node: N): { left: number; right: number };
  /** Moves a node's whole subtree horizontally. */
  shiftSubtree(node: N, dx: number): void;
}

/** gap: the level-1 horizontal margin (the `second` block's marginX plus twice the hover padding). */
export function respaceFirstLevel<N extends RespaceNode>(
  root: N | null,
  gap: number,
  layout: RespaceLayout<N>,
): void {
  if (!root || root.nodeData.data.expand === false) return;
  const list = (root.children as N[]).filter((n) => !n.hasCustomPosition());
  if (list.length < 2) return;
  const spans = list.map((n) => {
    const c = n.left + n.width / 2;
    const ext = layout.subtreeExtent(n);
    return { node: n, c, l: c - ext.left, r: ext.right - c };
  });
  const centres: number[] = [];
  spans.forEach((s, i) => {
    centres.push(i === 0 ? s.l : centres[i - 1] + spans[i - 1].r + gap + s.l);
  });
  const rootCentre = root.left + root.width / 2;
  const shift = rootCentre - (centres[0] + centres[centres.length - 1]) / 2;
  spans.forEach((s, i) => {
    const dx = centres[i] + shift - s.c;
    if (dx) layout.shiftSubtree(s.node, dx);
  });
}
