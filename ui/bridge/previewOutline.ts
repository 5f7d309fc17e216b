// The browser preview's outline reader: headings and list items only, no notes.

export interface PreviewNode {
  data: { text: string; uid: string };
  children: PreviewNode[];
}

let counter = 0;

export function previewNode(text: string): PreviewNode {
  const uid = "m" + Date.now().toString(36) + (counter++).toString(36);
  return { data: { text, uid }, children: [] };
}

// The rest of a line may hold a carriage return (text with CRLF line ends); "s" lets it match.
const headingLine = /^(#{1,6})\s+(.*)$/s;
const listLine = /^(?:[-*+]|\d+[.)])\s+(.*)$/s;

export function parseOutlineMarkdown(text: string, title: string): PreviewNode {
  const items: { level: number; text: string }[] = [];
  let heading = 0;
  for (const line of text.split("\n")) {
    if (line.trim() === "") continue;
    const rest = line.trimStart();
    const indent = line.length - rest.length;
    // Only an unindented line is a heading; list items are read after their indent.
    const h = headingLine.exec(line);
    if (h) {
      heading = h[1].length;
      items.push({ level: heading, text: h[2].trim() });
      continue;
    }
    const l = listLine.exec(rest);
    if (l)
      items.push({ level: heading + 1 + Math.floor(indent / 2), text: l[1].replaceAll("**", "").trim() });
  }
  const tops: PreviewNode[] = [];
  const stack: { level: number; node: PreviewNode }[] = [];
  for (const item of items) {
    const node = previewNode(item.text);
    while (stack.length > 0 && stack[stack.length - 1].level >= item.level) stack.pop();
    if (stack.length > 0) stack[stack.length - 1].node.children.push(node);
    else tops.push(node);
    stack.push({ level: item.level, node });
  }
  if (tops.length === 1 && (title === "" || tops[0].data.text === title)) return tops[0];
  const root = previewNode(title === "" ? "중심 주제" : title);
  root.children = tops;
  return root;
}
