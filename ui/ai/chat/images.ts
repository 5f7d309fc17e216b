// Pictures attached to a chat message: the image files of one batch, at most four, each made a data
// URL no longer than 1600 pixels on its longer side. One that cannot be read is left out.
import { downscaleImage } from "../../editor/downscaleImage";

export const MAX_ATTACHMENTS = 4;
export const CHAT_IMAGE_LONGEST = 1600;

export function imageFiles(files: Iterable<File> | ArrayLike<File>): File[] {
  return Array.from(files)
    .filter((f) => f.type.startsWith("image/"))
    .slice(0, MAX_ATTACHMENTS);
}

export async function toAttachments(
  files: File[],
  scale: (f: File) => Promise<string> = async (f) => (await downscaleImage(f, CHAT_IMAGE_LONGEST)).url,
): Promise<string[]> {
  const results = await Promise.allSettled(files.map(scale));
  return results.flatMap((r) => (r.status === "fulfilled" ? [r.value] : []));
}
