// Addresses from documents are outside input: a link may only lead to the web, mail, phone or another
// map of this program, and a picture may only come from data the document itself carries.

const LINK_SCHEMES = ["http:", "https:", "mailto:", "tel:"];
const MAP_LINK_PREFIX = "brellowmarsh://map/";

export function isSafeLinkUrl(url: unknown): url is string {
  if (typeof url !== "string") return false;
  const u = url.trim();
  if (u.toLowerCase().startsWith(MAP_LINK_PREFIX)) return true;
  const m = /^([a-z][a-z0-9+.-]*:)/i.exec(u);
  return !!m && LINK_SCHEMES.includes(m[1].toLowerCase());
}

export function isSafeImageUrl(url: unknown): url is string {
  if (typeof url !== "string") return false;
  const u = url.trim().toLowerCase();
  return u.startsWith("data:image/") || u.startsWith("blob:");
}

/**
 * A picture given by a web address. The page loads nothing from the web: such a picture is shown as
 * a placeholder with its address, and exports leave it out and say so.
 */
export function isWebImageUrl(url: unknown): url is string {
  return typeof url === "string" && /^https?:\/\//i.test(url.trim());
}
