// Who makes the program, as the settings page credits it.
export const MAKER = {
  name: "브렐로마시 팀",
  url: "https://brellowmarsh.app",
  /** The address as the button shows it. */
  label: "brellowmarsh.app",
};

/** The subject particle for a Korean word: "이" after a closing consonant (팀이), else "가" (회사가). */
export function subjectParticle(word: string): "이" | "가" {
  const code = word.trim().codePointAt(word.trim().length - 1) ?? 0;
  const syllable = code >= 0xac00 && code <= 0xd7a3;
  return syllable && (code - 0xac00) % 28 !== 0 ? "이" : "가";
}
