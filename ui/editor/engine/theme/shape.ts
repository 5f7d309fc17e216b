// Node outlines and the extra padding each shape asks for.

export type ShapeName =
  | "rectangle"
  | "diamond"
  | "parallelogram"
  | "roundedRectangle"
  | "octagonalRectangle"
  | "outerTriangularRectangle"
  | "innerTriangularRectangle"
  | "ellipse"
  | "circle";

export interface ExtensionShape {
  name: string;
  /** Outline path text in a W × H box. */
  createShape: (width: number, height: number) => string;
  getPadding?: (args: { width: number; height: number; paddingX: number; paddingY: number }) => {
    paddingX: number;
    paddingY: number;
  };
}

export const extensionShapes: ExtensionShape[] = [];

export function addShape(shape: ExtensionShape): void {
  if (!extensionShapes.some((s) => s.name === shape.name)) extensionShapes.push(shape);
}

export function removeShape(name: string): void {
  const i = extensionShapes.findIndex((s) => s.name === name);
  if (i >= 0) extensionShapes.splice(i, 1);
}

/** Extra padding on each axis for content w × h with the node's padding px, py. */
export function getShapePadding(
  shape: string,
  w: number,
  h: number,
  px: number,
  py: number,
): { paddingX: number; paddingY: number } {
  switch (shape) {
    case "roundedRectangle":
      return { paddingX: h > w ? (h - w) / 2 : 0, paddingY: 0 };
    case "diamond":
      return { paddingX: w / 2, paddingY: h / 2 };
    case "parallelogram":
    case "outerTriangularRectangle":
    case "innerTriangularRectangle":
      return { paddingX: px <= 0 ? 15 : 0, paddingY: 0 };
    case "ellipse":
      return { paddingX: px <= 0 ? 15 : 0, paddingY: py <= 0 ? 5 : 0 };
    case "circle": {
      const ph = h + py * 2;
      const pw = w + px * 2;
      return {
        paddingX: ph > pw ? (ph - pw) / 2 : 0,
        paddingY: ph < pw ? (pw - ph) / 2 : 0,
      };
    }
    default: {
      const ext = extensionShapes.find((s) => s.name === shape);
      if (ext?.getPadding) return ext.getPadding({ width: w, height: h, paddingX: px, paddingY: py });
      return { paddingX: 0, paddingY: 0 };
    }
  }
}

/** A corner size kept between 0 and half the box's smaller side. */
const cornerLimit = (r: number, W: number, H: number) => Math.max(0, Math.min(r, W / 2, H / 2));

const poly = (pts: number[][]) => pts.map((p) => p.join(",")).join(" ");

/** Outline of a shape in a W × H box: a path text, or a polygon point list. */
export function createShapeOutline(
  shape: string,
  W: number,
  H: number,
  r: number,
  p: number,
): { path?: string; polygon?: string } {
  switch (shape) {
    case "diamond":
      return {
        polygon: poly([
          [W / 2, 0],
          [W, H / 2],
          [W / 2, H],
          [0, H / 2],
        ]),
      };
    case "parallelogram":
      return {
        polygon: poly([
          [p, 0],
          [W, 0],
          [W - p, H],
          [0, H],
        ]),
      };
    case "roundedRectangle": {
      // Ends as wide as half the height; on a box narrower than its height they flatten to fit.
      const R = Math.min(H / 2, W / 2);
      return {
        path: `M${R},0 L${W - R},0 A${R},${H / 2} 0 0,1 ${W - R},${H} L${R},${H} A${R},${H / 2} 0 0,1 ${R},0`,
      };
    }
    case "octagonalRectangle": {
      const c = cornerLimit(5, W, H);
      return {
        polygon: poly([
          [0, c],
          [c, 0],
          [W - c, 0],
          [W, c],
          [W, H - c],
          [W - c, H],
          [c, H],
          [0, H - c],
        ]),
      };
    }
    case "outerTriangularRectangle":
      return {
        polygon: poly([
          [p, 0],
          [W - p, 0],
          [W, H / 2],
          [W - p, H],
          [p, H],
          [0, H / 2],
        ]),
      };
    case "innerTriangularRectangle":
      return {
        polygon: poly([
          [0, 0],
          [W, 0],
          [W - p / 2, H / 2],
          [W, H],
          [0, H],
          [p / 2, H / 2],
        ]),
      };
    case "ellipse":
    case "circle": {
      const rx = W / 2;
      const ry = H / 2;
      return { path: `M${rx},0 A${rx},${ry} 0 0,1 ${rx},${H} M${rx},${H} A${rx},${ry} 0 0,1 ${rx},0` };
    }
    default: {
      const ext = extensionShapes.find((s) => s.name === shape);
      if (ext) return { path: ext.createShape(W, H) };
      // A radius past half the box (a theme's 999 for "fully round") would draw the corners' curves
      // crossing each other far outside the box: it is kept to a pill or a circle instead.
      r = cornerLimit(r, W, H);
      return {
        path:
          `M${r},0 L${W - r},0 C${W - r},0 ${W},0 ${W},${r} L${W},${H - r} C${W},${H - r} ${W},${H} ${W - r},${H} ` +
          `L${r},${H} C${r},${H} 0,${H} 0,${H - r} L0,${r} C0,${r} 0,0 ${r},0 Z`,
      };
    }
  }
}

export function isExtensionShape(name: string): boolean {
  return extensionShapes.some((s) => s.name === name);
}
