// Colour arithmetic for map themes: hex parsing, writing and mixing.

export function hexToRgb(text: string): [number, number, number] {
  let h = text.replace(/^#/, "");
  if (h.length === 3) h = [...h].map((c) => c + c).join("");
  return [parseInt(h.slice(0, 2), 16), parseInt(h.slice(2, 4), 16), parseInt(h.slice(4, 6), 16)];
}

export function rgbToHex(red: number, green: number, blue: number): string {
  const hex = (v: number) =>
    Math.floor(Math.min(255, Math.max(0, v)) + 0.5)
      .toString(16)
      .padStart(2, "0");
  return `#${hex(red)}${hex(green)}${hex(blue)}`;
}

/** a × t + b × (1 − t), per channel. */
export function mixColor(a: string, b: string, t: number): string {
  const x = hexToRgb(a);
  const y = hexToRgb(b);
  return rgbToHex(x[0] * t + y[0] * (1 - t), x[1] * t + y[1] * (1 - t), x[2] * t + y[2] * (1 - t));
}
