// Node pieces made by the embedding program instead of the engine: a prefix before the icons, a
// postfix after the attachment, a whole replacement of the content, and an element laid over the node.
import type { G } from "@svgdotjs/svg.js";
import type { CustomPiece, ExtraPieces } from "./content";
import type { MindMapNode } from "./MindMapNode";

const SVG_NS = "http://www.w3.org/2000/svg";

/** Takes what an option function answered; anything without an element is no piece. */
function asPiece(v: unknown): CustomPiece | null {
  if (!v || typeof v !== "object") return null;
  const { el, width, height } = v as Record<string, unknown>;
  if (!el || typeof (el as Element).nodeType !== "number") return null;
  return { el: el as Element, width: Number(width) || 0, height: Number(height) || 0 };
}

/** Asks the option functions for the node's own pieces; called every time the node is measured. */
export function makeExtraPieces(node: MindMapNode): ExtraPieces {
  const opt = node.mindMap.opt;
  if (opt.isUseCustomNodeContent && opt.customCreateNodeContent) {
    const el = opt.customCreateNodeContent(node) as Element | null | undefined;
    if (el && typeof el.nodeType === "number") {
      // Its size is whatever the page gives it: the measurer answers.
      const size = node.mindMap.measurer.elementSize?.(el) ?? { width: 0, height: 0 };
      return { custom: { el, width: size.width, height: size.height } };
    }
  }
  return {
    prefix: opt.createNodePrefixContent ? asPiece(opt.createNodePrefixContent(node)) : null,
    postfix: opt.createNodePostfixContent ? asPiece(opt.createNodePostfixContent(node)) : null,
  };
}

/**
 * Puts a piece into the parent at (x, y): SVG elements as they are, page elements inside a foreign
 * object of the piece's size. Answers the wrapping group.
 */
export function drawCustomPiece(parent: Element, piece: CustomPiece, x: number, y: number): SVGGElement {
  const doc = parent.ownerDocument;
  const g = doc.createElementNS(SVG_NS, "g");
  g.setAttribute("transform", `translate(${x},${y})`);
  if (piece.el.namespaceURI === SVG_NS) g.appendChild(piece.el);
  else {
    const fo = doc.createElementNS(SVG_NS, "foreignObject");
    fo.setAttribute("width", String(piece.width));
    fo.setAttribute("height", String(piece.height));
    fo.appendChild(piece.el);
    g.appendChild(fo);
  }
  parent.appendChild(g);
  return g;
}

/** The element of `addCustomContentToNode`, centred over the drawn node, then handed back. */
export function addCustomContentToNode(node: MindMapNode, group: G): void {
  const adder = node.mindMap.opt.addCustomContentToNode;
  if (!adder || typeof adder.create !== "function") return;
  const piece = asPiece(adder.create(node));
  if (!piece) return;
  const element = drawCustomPiece(
    group.node,
    piece,
    (node.width - piece.width) / 2,
    (node.height - piece.height) / 2,
  );
  if (typeof adder.handle === "function") adder.handle({ content: piece, element, node });
}
