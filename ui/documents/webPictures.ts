// Pictures given by a web address: the page loads nothing from the web, so the map shows them as
// placeholders, the user is told so once for each map, and exports say which pictures they left out.
import type { NodeRecord } from "../editor/engine";
import { isWebImageUrl } from "../editor/engine/utils/safeUrl";

export const WEB_PICTURES_NOT_LOADED =
  "웹 주소의 그림은 불러오지 않습니다 · 그 자리에 그림의 주소를 보여 줍니다";

/** The web addresses of the tree's pictures, each once, in the order of the tree. */
export function webPictureAddresses(root: NodeRecord | null | undefined): string[] {
  const found = new Set<string>();
  const todo: unknown[] = root ? [root] : [];
  while (todo.length) {
    const node = todo.pop() as NodeRecord | null;
    if (!node || typeof node !== "object") continue;
    const image = node.data?.image;
    if (isWebImageUrl(image)) found.add(image.trim());
    if (Array.isArray(node.children))
      for (let i = node.children.length - 1; i >= 0; i--) todo.push(node.children[i]);
  }
  return [...found];
}

/** Answers true the first time a map with web pictures is shown in this session. */
export function createWebPictureNotice(): (mapId: string, root: NodeRecord | null | undefined) => boolean {
  const told = new Set<string>();
  return (mapId, root) => {
    if (told.has(mapId) || !webPictureAddresses(root).length) return false;
    told.add(mapId);
    return true;
  };
}

const SHOWN_ADDRESSES = 3;

/** What an export says of the web pictures it left out; null when there were none. */
export function picturesLeftOutText(addresses: string[]): string | null {
  if (!addresses.length) return null;
  const shown = addresses.slice(0, SHOWN_ADDRESSES).join(", ");
  const more = addresses.length > SHOWN_ADDRESSES ? ` 외 ${addresses.length - SHOWN_ADDRESSES}개` : "";
  return `웹 주소의 그림 ${addresses.length}개는 넣지 않았습니다: ${shown}${more}`;
}
