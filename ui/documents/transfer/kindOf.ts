// Which reader an imported file goes to, by the text after its name's last ".".
export type ImportKind = "xmind" | "json" | "html" | "outline";

export function importKindOf(name: string): ImportKind {
  const dot = name.lastIndexOf(".");
  const ext = dot < 0 ? "" : name.slice(dot + 1).toLowerCase();
  if (ext === "xmind") return "xmind";
  if (ext === "bmap" || ext === "json") return "json";
  if (ext === "html" || ext === "htm") return "html";
  return "outline";
}
