// Shapes of the data the engine exchanges: node records, the map object and view data.

export interface NodeData {
  text?: string;
  uid?: string;
  expand?: boolean;
  isActive?: boolean;
  richText?: boolean;
  generalization?: GeneralizationData | GeneralizationData[] | null;
  [key: string]: unknown;
}

export interface GeneralizationData extends NodeData {
  range?: number[] | null;
}

export interface NodeRecord {
  data: NodeData;
  children?: NodeRecord[];
  inserting?: boolean;
  [key: string]: unknown;
}

export interface RootRecord extends NodeRecord {
  engineVersion?: string;
}

export interface ViewTransform {
  scaleX: number;
  scaleY: number;
  shear: number;
  rotate: number;
  translateX: number;
  translateY: number;
  originX: number;
  originY: number;
  a: number;
  b: number;
  c: number;
  d: number;
  e: number;
  f: number;
}

export interface ViewState {
  scale: number;
  x: number;
  y: number;
  sx: number;
  sy: number;
}

export interface ViewData {
  transform: ViewTransform;
  state: ViewState;
}

export interface FullData {
  layout: string;
  root: RootRecord | null;
  theme: { template: string; config: Record<string, unknown> };
  view: ViewData;
}

export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}
