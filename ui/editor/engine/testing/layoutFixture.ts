// Lays a small tree out with the fake measurer and reads back positions by uid.
// Fake sizes (container 1000 × 800): the root "root" is 69 × 30, first-level one-letter nodes 41 × 31,
// deeper two-letter nodes 47 × 27. Margins include twice the hover padding of 2: first level 104 / 44,
// deeper levels 54 / 4. The expand button is 20.
import type { MindMap } from "../facade/MindMap";
import type { NodeRecord } from "../utils/types";
import { createEngine, renderEnd, tree, type Shape } from "./engineFixture";

export const ROOT = { left: (1000 - 69) / 2, top: (800 - 30) / 2, width: 69, height: 30 };

export interface Laid {
  mindMap: MindMap;
  pos(uid: string): { left: number; top: number; width: number; height: number; dir: string } | undefined;
  lines(uid: string): string[];
}

export async function layOut(
  shape: Shape | NodeRecord,
  layout: string,
  engines: MindMap[],
  edit?: (root: NodeRecord) => void,
): Promise<Laid> {
  const root = typeof shape === "string" || Array.isArray(shape) ? tree(shape) : shape;
  edit?.(root);
  const { mindMap } = createEngine(root, { layout });
  engines.push(mindMap);
  await renderEnd(mindMap);
  return {
    mindMap,
    pos: (uid) => {
      const n = mindMap.renderer.findNodeByUid(uid);
      return n ? { left: n.left, top: n.top, width: n.width, height: n.height, dir: n.dir } : undefined;
    },
    lines: (uid) => mindMap.renderer.findNodeByUid(uid)?.linePaths ?? [],
  };
}

/** The record with this uid in a record tree. */
export function rec(root: NodeRecord, uid: string): NodeRecord {
  const stack = [root];
  while (stack.length) {
    const r = stack.pop()!;
    if (r.data.uid === uid) return r;
    stack.push(...(r.children ?? []));
  }
  throw new Error(`no record ${uid}`);
}
