// HTML handling for node texts. Documents may carry HTML texts; they are only ever parsed inertly
// (DOMParser or a template element, where scripts and handlers never run) and their plain text is
// what reaches the page.

export function escapeHtml(text: string): string {
  return String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
}

const ENTITIES: Record<string, string> = { amp: "&", lt: "<", gt: ">", quot: '"', apos: "'", nbsp: "\u00a0" };

/** Parses HTML into an inert document body; null where the page offers no parser (tests in node). */
function parseInert(html: string): HTMLElement | null {
  if (typeof DOMParser === "undefined") return null;
  return new DOMParser().parseFromString(html, "text/html").body;
}

/** Fallback without a DOM: tags dropped, the common entities decoded. */
function stripTags(html: string): string {
  return html.replace(/<[^>]*>/g, "").replace(/&(#\d+|#x[\da-f]+|\w+);/gi, (m, e: string) => {
    if (e[0] === "#") {
      const code = e[1] === "x" || e[1] === "X" ? parseInt(e.slice(2), 16) : parseInt(e.slice(1), 10);
      return Number.isFinite(code) ? String.fromCodePoint(code) : m;
    }
    return ENTITIES[e.toLowerCase()] ?? m;
  });
}

/** "<br>" becomes a line feed, then the text content. */
export function getTextFromHtml(html: string): string {
  const withBreaks = String(html).replace(/<br\s*\/?>/gi, "\n");
  const body = parseInert(withBreaks);
  return body ? (body.textContent ?? "") : stripTags(withBreaks);
}

/** Plain text by paragraphs: each top-level "p" ends with a line feed, formula elements are dropped. */
export function htmlToTextByParagraphs(html: string): string {
  const body = parseInert(String(html).replace(/<br\s*\/?>/gi, "\n"));
  if (!body)
    return stripTags(
      String(html)
        .replace(/<br\s*\/?>/gi, "\n")
        .replace(/<\/p>/gi, "\n"),
    ).replace(/\n$/, "");
  let out = "";
  body.childNodes.forEach((child) => {
    if (child.nodeType === 1) {
      const el = child as Element;
      if (el.classList.contains("ql-formula")) return;
      el.querySelectorAll(".ql-formula").forEach((f) => f.remove());
      out += el.textContent ?? "";
      if (el.tagName.toLowerCase() === "p") out += "\n";
    } else if (child.nodeType === 3) {
      out += child.textContent ?? "";
    }
  });
  return out.replace(/\n$/, "");
}

/** Whether the text holds any HTML element at its top level. */
export function checkIsRichText(text: string): boolean {
  const body = parseInert(String(text));
  if (!body) return /<[a-z][^>]*>/i.test(String(text));
  return Array.from(body.childNodes).some((n) => n.nodeType === 1);
}

/** Self-closing void elements for XML output. */
export function handleSelfCloseTags(str: string): string {
  return str.replace(/<(img|br|hr|input|link|meta|area)\b([^>]*?)\s*\/?>/gi, "<$1$2 />");
}
