// Registered theme templates; only "default" ships with the engine.
import { defaultTheme, type Theme } from "./defaultTheme";
import { mergeTheme, simpleDeepClone } from "../utils/values";

export const themes: Record<string, Theme | null> = { default: defaultTheme };

export const THEME_EXISTS_ERROR = "该主题名称已存在";

/** Registers a template over the default theme; answers an error (not thrown) when the name is taken. */
export function defineTheme(name: string, config: object = {}): Error | undefined {
  if (themes[name]) return new Error(THEME_EXISTS_ERROR);
  themes[name] = mergeTheme(simpleDeepClone(defaultTheme) as Theme, config);
  return undefined;
}

export function removeTheme(name: string): void {
  if (name in themes) themes[name] = null;
}

/** The theme in force: the template deep-merged with the overrides, arrays replaced. */
export function buildTheme(name: string, config: object): Theme {
  const base = themes[name] ?? defaultTheme;
  return mergeTheme(base, config);
}
