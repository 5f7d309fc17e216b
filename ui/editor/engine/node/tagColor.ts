// Tag colours derived from their text, so equal texts always look alike.

/** First 32-bit output of MT19937 seeded with one 32-bit value. */
export function mt19937First(seed: number): number {
  const mt = new Uint32Array(624);
  mt[0] = seed >>> 0;
  for (let i = 1; i < 624; i++) {
    const prev = mt[i - 1] ^ (mt[i - 1] >>> 30);
    // 1812433253 * prev, kept in 32 bits without losing precision.
    mt[i] = ((((prev & 0xffff0000) >>> 16) * 1812433253) << 16) + (prev & 0x0000ffff) * 1812433253 + i;
  }
  // The first output only needs the first twist step for index 0.
  const y0 = (mt[0] & 0x80000000) | (mt[1] & 0x7fffffff);
  let v = mt[397] ^ (y0 >>> 1) ^ (y0 & 1 ? 0x9908b0df : 0);
  v >>>= 0;
  v ^= v >>> 11;
  v ^= (v << 7) & 0x9d2c5680;
  v ^= (v << 15) & 0xefc60000;
  v ^= v >>> 18;
  return v >>> 0;
}

export function generateColorByContent(text: string): string {
  let h = 0;
  for (let i = 0; i < text.length; i++) h = (Math.imul(31, h) + text.charCodeAt(i)) >>> 0;
  const hue = mt19937First(h) % 360;
  return `hsla(${hue}, 50%, 50%, 1)`;
}
