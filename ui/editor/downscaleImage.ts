// Pictures put into maps are stored at most 1200 pixels on the longer side and shown small.

export interface ScaledImage {
  url: string;
  width: number;
  height: number;
}

/** Stored size, encoding and shown size of a picture of the given natural size and type. */
export function downscalePlan(w: number, h: number, type: string, longest = 1200, shown = 260) {
  const r = Math.min(1, longest / Math.max(w, h));
  const sw = Math.round(w * r);
  const sh = Math.round(h * r);
  const png = type === "image/png" && sw * sh < 360000;
  const s = Math.min(1, shown / Math.max(sw, sh));
  return {
    width: sw,
    height: sh,
    mime: png ? "image/png" : "image/jpeg",
    showWidth: Math.round(sw * s),
    showHeight: Math.round(sh * s),
  };
}

export async function downscaleImage(picture: Blob, longest = 1200, shown = 260): Promise<ScaledImage> {
  const bitmap = await createImageBitmap(picture);
  try {
    const plan = downscalePlan(bitmap.width, bitmap.height, picture.type, longest, shown);
    const canvas = document.createElement("canvas");
    canvas.width = plan.width;
    canvas.height = plan.height;
    const ctx = canvas.getContext("2d");
    if (!ctx) throw new Error("canvas unavailable");
    ctx.drawImage(bitmap, 0, 0, plan.width, plan.height);
    const url = canvas.toDataURL(plan.mime, plan.mime === "image/jpeg" ? 0.86 : undefined);
    return { url, width: plan.showWidth, height: plan.showHeight };
  } finally {
    bitmap.close();
  }
}
