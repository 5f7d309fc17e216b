// The status bar's texts, apart from drawing them.

export const ZOOM_MIN = 20;
export const ZOOM_MAX = 300;
export const ZOOM_STEP = 10;

/** The default keys of the shortcuts the status bar names, until the user's key map is read. */
export const DEFAULT_STATUS_KEYS: Readonly<Record<string, string>> = {
  help: "F1",
  outline: "Ctrl+Shift+O",
  zoomIn: "Ctrl+=",
  zoomOut: "Ctrl+-",
  fit: "Ctrl+0",
  focus: "F4",
};

/** A command's hover text: its label followed by its keys in brackets, when it has keys. */
export function withKeys(label: string, keys: string | undefined): string {
  return keys ? `${label} (${keys})` : label;
}

export interface Selection {
  count: number;
  text: string;
}

/** The selection from the plain texts of the selected nodes. */
export function selectionOf(plainTexts: readonly string[]): Selection {
  const count = plainTexts.length;
  if (count === 0) return { count, text: "" };
  if (count === 1) return { count, text: plainTexts[0] ?? "" };
  return { count, text: `${count}개 주제` };
}

export type StatusLeft =
  | { kind: "message"; text: string; actionLabel: string | null }
  | { kind: "text"; text: string }
  | { kind: "none" };

/** The left end: the message, else the selection, else the editing hint while a map is open. */
export function statusLeft(opts: {
  message: string | null;
  actionLabel: string | null;
  selection: Selection;
  mapOpen: boolean;
  helpKeys: string | undefined;
}): StatusLeft {
  if (opts.message) return { kind: "message", text: opts.message, actionLabel: opts.actionLabel };
  if (opts.selection.count > 0) return { kind: "text", text: `선택: ${opts.selection.text}` };
  if (opts.mapOpen) {
    return {
      kind: "text",
      text: `주제를 고르고 Tab 하위 · Enter 같은 단계 · 글자 입력 편집 · ${opts.helpKeys ?? ""} 단축키`,
    };
  }
  return { kind: "none" };
}

export function nodeCountText(count: number): string {
  return `주제 ${count}개`;
}

/** The engine's scale as the whole percent the status bar shows. */
export function zoomPercent(scale: number): number {
  return Math.round(scale * 100);
}

/** The slider's position for a zoom percent. */
export function sliderValue(percent: number): number {
  return Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, percent));
}
