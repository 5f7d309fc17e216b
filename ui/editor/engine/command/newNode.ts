// Records of new nodes and the rule that decides whether a new node is selected or opens its editor.
import { CONSTANTS } from "../utils/constants";
import type { NodeData, NodeRecord } from "../utils/types";
import { createUid, generalizationList, walk } from "../utils/tree";
import { simpleDeepClone } from "../utils/values";

export interface NewNodeBehavior {
  /** The new nodes are selected (the old selection is dropped before the render). */
  focusNewNode: boolean;
  /** The new node opens its text editor once drawn. */
  inserting: boolean;
}

export function newNodeBehavior(behavior: string, multiple: boolean, openEdit: boolean): NewNodeBehavior {
  const B = CONSTANTS.CREATE_NEW_NODE_BEHAVIOR;
  if (behavior === B.NOT_ACTIVE) return { focusNewNode: false, inserting: false };
  if (behavior === B.ACTIVE_ONLY) return { focusNewNode: true, inserting: false };
  return { focusNewNode: multiple || !openEdit, inserting: !multiple && openEdit };
}

/**
 * Copies of the caller's child records for one target, each keeping its own `richText`. For the
 * first target only copies without a uid get one; every further target gets fresh uids throughout, so no uid occurs twice in the tree.
 */
export function copyChildRecords(
  children: NodeRecord[],
  isActive: boolean,
  firstTarget: boolean,
): NodeRecord[] {
  const out = (simpleDeepClone(children) ?? []) as NodeRecord[];
  for (const child of out) {
    walk(
      child,
      null,
      (rec) => {
        if (!rec.data) rec.data = {};
        // A copied HTML text stays HTML; only records that do not say so are plain.
        Object.assign(rec.data, { expand: true, richText: rec.data.richText === true, isActive });
        if (!firstTarget || !rec.data.uid) rec.data.uid = createUid();
        // Summaries too: a second copy must not share its summaries' uids with the first.
        for (const g of generalizationList(rec.data)) if (!firstTarget || !g.uid) g.uid = createUid();
        if (!Array.isArray(rec.children)) rec.children = [];
      },
      null,
    );
  }
  return out;
}

export function newNodeRecord(
  text: string,
  behavior: NewNodeBehavior,
  data: NodeData | null | undefined,
  children: NodeRecord[],
  firstTarget: boolean,
): NodeRecord {
  const record: NodeRecord = {
    data: {
      text,
      expand: true,
      richText: false,
      isActive: behavior.focusNewNode,
      uid: createUid(),
      ...(data ?? {}),
    },
    children: copyChildRecords(children, behavior.focusNewNode, firstTarget),
  };
  // Only a node that opens its editor carries the mark; it is removed once the node is drawn.
  if (behavior.inserting) record.inserting = true;
  return record;
}
