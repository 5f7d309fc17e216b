// Interface themes, follow modes and accents, and how the settings resolve to the root element's
// attributes that the style sheet's variables hang on.

export type Tone = "cream" | "forest" | "lavender" | "navy";

export interface UiThemeEntry {
  id: string;
  name: string;
  description: string;
  dark: boolean;
  tone: Tone | null;
  /** Window background, side layer, accent, text. */
  swatches: [string, string, string, string];
}

export const UI_THEMES: readonly UiThemeEntry[] = [
  {
    id: "light",
    name: "밝게",
    description: "기본 밝은 화면",
    dark: false,
    tone: null,
    swatches: ["#f3f3f3", "#fbfbfb", "#005fb8", "#1a1a1a"],
  },
  {
    id: "dark",
    name: "어둡게",
    description: "기본 어두운 화면",
    dark: true,
    tone: null,
    swatches: ["#202020", "#2c2c2c", "#60cdff", "#ffffff"],
  },
  {
    id: "cream",
    name: "크림",
    description: "따뜻한 종이 느낌, 오래 봐도 편안",
    dark: false,
    tone: "cream",
    swatches: ["#f4efe6", "#fbf8f2", "#a0522d", "#2b2621"],
  },
  {
    id: "forest",
    name: "숲",
    description: "차분한 초록, 눈이 덜 피로",
    dark: false,
    tone: "forest",
    swatches: ["#edf2ee", "#f6f9f6", "#2f7a4f", "#1d2a22"],
  },
  {
    id: "lavender",
    name: "라벤더",
    description: "부드러운 연보라",
    dark: false,
    tone: "lavender",
    swatches: ["#f1eff8", "#f8f7fc", "#6b4fbb", "#24203a"],
  },
  {
    id: "navy",
    name: "밤바다",
    description: "짙은 남색 어두운 화면",
    dark: true,
    tone: "navy",
    swatches: ["#141b26", "#1d2634", "#7aa2f7", "#e8edf5"],
  },
];

export const FOLLOW_MODES = [
  { id: "auto", name: "맵 테마 따라", description: "맵이 어두우면 화면도 어둡게" },
  { id: "system", name: "시스템 설정 따라", description: "데스크톱의 밝게·어둡게 설정을 따름" },
] as const;

export interface AccentEntry {
  id: string;
  name: string;
  light: string | null;
  dark: string | null;
}

export const ACCENTS: readonly AccentEntry[] = [
  { id: "", name: "테마 기본", light: null, dark: null },
  { id: "blue", name: "파랑", light: "#005fb8", dark: "#60cdff" },
  { id: "teal", name: "청록", light: "#00777a", dark: "#4fd1c5" },
  { id: "green", name: "초록", light: "#107c41", dark: "#5fd38d" },
  { id: "orange", name: "주황", light: "#c75000", dark: "#ffa95c" },
  { id: "pink", name: "분홍", light: "#c2185b", dark: "#ff8fb8" },
  { id: "purple", name: "보라", light: "#6b46c1", dark: "#b794f6" },
];

/** What the interface theme depends on; every value may be missing. */
export interface UiThemeInputs {
  uiTheme?: unknown;
  accent?: unknown;
  reduceMotion?: unknown;
  /** The desktop's colour scheme is dark (only read for "system"). */
  systemDark: boolean;
  /** The open map's theme has a dark palette (only read for "auto" and unknown values). */
  mapDark: boolean;
}

export interface ResolvedUiTheme {
  dark: boolean;
  tone: Tone | null;
  accent: AccentEntry | null;
  reduceMotion: boolean;
}

export function resolveUiTheme(inputs: UiThemeInputs): ResolvedUiTheme {
  const mode = inputs.uiTheme ?? "auto";
  const named = UI_THEMES.find((t) => t.id === mode);
  const accent = ACCENTS.find((a) => a.id !== "" && a.id === inputs.accent) ?? null;
  const reduceMotion = inputs.reduceMotion === true;
  if (named) return { dark: named.dark, tone: named.tone, accent, reduceMotion };
  const dark = mode === "system" ? inputs.systemDark : inputs.mapDark;
  return { dark, tone: null, accent, reduceMotion };
}

/** Puts the resolved theme on the root element, where the style sheet picks it up. */
export function applyUiTheme(root: HTMLElement, theme: ResolvedUiTheme): void {
  root.dataset.theme = theme.dark ? "dark" : "light";
  if (theme.tone) root.dataset.tone = theme.tone;
  else delete root.dataset.tone;
  if (theme.accent && theme.accent.light && theme.accent.dark) {
    root.dataset.accent = theme.accent.id;
    root.style.setProperty("--acc-l", theme.accent.light);
    root.style.setProperty("--acc-d", theme.accent.dark);
  } else {
    delete root.dataset.accent;
    root.style.removeProperty("--acc-l");
    root.style.removeProperty("--acc-d");
  }
  root.classList.toggle("reduce-motion", theme.reduceMotion);
}
