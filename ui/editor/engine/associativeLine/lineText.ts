// The relation line's text box: shown from text nodes, read back from its nodes as plain text,
// and fed only plain text on paste, so nothing typed or pasted is ever parsed as markup.

/** Fills the box with the text, one text node per line and a line break between lines. */
export function setBoxText(box: HTMLElement, text: string): void {
  const doc = box.ownerDocument;
  box.replaceChildren();
  text.split("\n").forEach((line, i) => {
    if (i > 0) box.appendChild(doc.createElement("br"));
    box.appendChild(doc.createTextNode(line));
  });
}

const BLOCKS = new Set(["DIV", "P", "LI"]);

/** The box's text with its line breaks: line-break elements and block elements start new lines. */
export function getBoxText(box: HTMLElement): string {
  let out = "";
  const visit = (n: Node) => {
    if (n.nodeType === 3) out += n.nodeValue ?? "";
    else if (n.nodeName === "BR") out += "\n";
    else {
      const block = BLOCKS.has(n.nodeName);
      if (block && out !== "" && !out.endsWith("\n")) out += "\n";
      n.childNodes.forEach(visit);
    }
  };
  box.childNodes.forEach(visit);
  return out.replace(/\n$/, "");
}

/** Pastes the clipboard's plain text at the caret instead of the browser's rich paste. */
export function pastePlainText(e: ClipboardEvent): void {
  e.preventDefault();
  const text = e.clipboardData?.getData("text/plain") ?? "";
  const sel = (e.currentTarget as HTMLElement).ownerDocument.getSelection();
  if (!sel || !sel.rangeCount) return;
  const range = sel.getRangeAt(0);
  range.deleteContents();
  const node = range.startContainer.ownerDocument!.createTextNode(text);
  range.insertNode(node);
  range.setStartAfter(node);
  range.collapse(true);
  sel.removeAllRanges();
  sel.addRange(range);
}
