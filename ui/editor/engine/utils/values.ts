// Value helpers shared by the engine: emptiness, copies, equality, theme differences and merging.
import deepmerge from "deepmerge";

export function isUndef(v: unknown): v is null | undefined | "" {
  return v === null || v === undefined || v === "";
}

/** Deep copy through JSON text; null when the value cannot be written as JSON. */
export function simpleDeepClone<T>(value: T): T | null {
  try {
    return JSON.parse(JSON.stringify(value)) as T;
  } catch {
    return null;
  }
}

export function isSameObject(a: unknown, b: unknown): boolean {
  const ta = Object.prototype.toString.call(a);
  if (ta !== Object.prototype.toString.call(b)) return false;
  if (ta === "[object Object]") {
    const oa = a as Record<string, unknown>;
    const ob = b as Record<string, unknown>;
    const ka = Object.keys(oa);
    if (ka.length !== Object.keys(ob).length) return false;
    return ka.every((k) => isSameObject(oa[k], ob[k]));
  }
  if (ta === "[object Array]") {
    const aa = a as unknown[];
    const ab = b as unknown[];
    if (aa.length !== ab.length) return false;
    return aa.every((item, i) => isSameObject(item, ab[i]));
  }
  return a === b;
}

/** Keys of the new theme whose value differs from the old one. */
export function getThemeDiff(
  oldTheme: Record<string, unknown>,
  newTheme: Record<string, unknown>,
): Record<string, unknown> {
  const diff: Record<string, unknown> = {};
  for (const key of Object.keys(newTheme)) {
    const a = oldTheme[key];
    const b = newTheme[key];
    if (typeof a !== typeof b) diff[key] = b;
    else if (typeof b === "object" && b !== null) {
      if (JSON.stringify(a) !== JSON.stringify(b)) diff[key] = b;
    } else if (a !== b) diff[key] = b;
  }
  return diff;
}

const overwriteArrays = (_dest: unknown[], source: unknown[]) => source;

/** Deep merge of plain objects where arrays are replaced whole. */
export function mergeTheme<T extends object>(dest: T, source: object): T {
  return deepmerge(dest, source as Partial<T>, { arrayMerge: overwriteArrays }) as T;
}

/** Deep merge of option objects: plain objects key by key, anything else (elements, functions) as given. */
export function mergeOptions<T extends object>(...items: object[]): T {
  return deepmerge.all(items, {
    arrayMerge: overwriteArrays,
    isMergeableObject: (v) => {
      if (v === null || typeof v !== "object") return false;
      const proto = Object.getPrototypeOf(v);
      return proto === Object.prototype || proto === null;
    },
  }) as T;
}

const RGBA_WHITE = /^rgba?\(255,255,255(,[\d.]+)?\)$/i;

export function isWhite(color: string): boolean {
  const c = String(color).replace(/\s+/g, "");
  return ["#fff", "#ffffff", "#FFF", "#FFFFFF", "rgb(255,255,255)"].includes(c) || RGBA_WHITE.test(c);
}

export function isTransparent(color: string): boolean {
  const c = String(color ?? "").replace(/\s+/g, "");
  return isUndef(c) || c === "transparent" || /^rgba\(\d+,\d+,\d+,0(\.0+)?\)$/.test(c);
}

/** The first theme colour that would show on the canvas. */
export function getVisibleColorFromTheme(theme: Record<string, any>): string | undefined {
  const list = [
    theme.lineColor,
    theme.root?.fillColor,
    theme.root?.color,
    theme.second?.fillColor,
    theme.second?.color,
    theme.node?.fillColor,
    theme.node?.color,
    theme.root?.borderColor,
    theme.second?.borderColor,
    theme.node?.borderColor,
  ];
  return list.find((c) => typeof c === "string" && !isTransparent(c) && !isWhite(c));
}

export function camelCaseToHyphen(str: string): string {
  return str.replace(/([a-z])([A-Z])/g, (_m, a: string, b: string) => `${a}-${b.toLowerCase()}`);
}

export function degToRad(deg: number): number {
  return deg * (Math.PI / 180);
}

/** Scales a picture to fit W × H keeping its aspect ratio. */
export function resizeImgSize(w: number, h: number, maxW: number, maxH: number): [number, number] {
  if (w <= maxW && h <= maxH) return [w, h];
  if (w / h > maxW / maxH) return [maxW, (maxW * h) / w];
  return [(maxH * w) / h, maxH];
}
