// The engine's base style sheet: hover frames, selection frames and unselectable texts.

export const cssContent = `
.mm-node { cursor: default; }
.mm-node .mm-hover-node { display: none; opacity: 0.6; stroke-width: 1; }
.mm-node:not(.mm-node-dragging):hover .mm-hover-node { display: block; }
.mm-node.active .mm-hover-node, .mm-node-highlight .mm-hover-node { display: block; opacity: 1; stroke-width: 2; }
.mm-text-node-wrap, .mm-expand-btn-text { user-select: none; }
.mm-text-node-wrap { dominant-baseline: text-before-edge; }
`;
