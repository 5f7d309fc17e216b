// SVG texts given in options (button faces, icons) become elements through an inert XML parse: no
// markup is ever assigned to a live element, so nothing in the text runs while it is read.

const SVG_NS = "http://www.w3.org/2000/svg";

function parseRoot(text: string): Element | null {
  const doc = new DOMParser().parseFromString(text, "image/svg+xml");
  const root = doc.documentElement;
  if (!root || root.getElementsByTagName("parsererror").length || root.localName === "parsererror")
    return null;
  return root;
}

/** The SVG element of an SVG text, made for `doc`; null when the text is no well-formed SVG. */
export function parseSvgText(text: string, doc: Document): SVGSVGElement | null {
  if (typeof DOMParser === "undefined" || !text || !text.trim().startsWith("<")) return null;
  try {
    let root = parseRoot(text.trim());
    // Icon texts often leave the namespace out, which an XML parse needs to make SVG elements.
    if (root && root.localName === "svg" && root.namespaceURI === null)
      root = parseRoot(text.trim().replace(/^<svg\b/, `<svg xmlns="${SVG_NS}"`));
    if (!root || root.localName !== "svg" || root.namespaceURI !== SVG_NS) return null;
    return doc.importNode(root, true) as SVGSVGElement;
  } catch {
    return null;
  }
}
