// The engine's modules import each other one way: a circle of value imports would make the order
// in which modules run decide whether a class exists yet. Type-only imports vanish at build time
// and are allowed to go both ways.
import { readdirSync, readFileSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";

const ENGINE = dirname(fileURLToPath(import.meta.url));
const IMPORT = /^(?:import|export)\s+(type\s+)?([^;]*?)\s+from\s+"(\.[^"]+)"/gms;

/** Engine source files (tests left out) and the engine files each imports values from. */
function valueImports(): Map<string, string[]> {
  const files = readdirSync(ENGINE, { recursive: true, encoding: "utf8" })
    .filter((f) => f.endsWith(".ts") && !f.endsWith(".test.ts"))
    .map((f) => join(ENGINE, f));
  const known = new Set(files);
  const graph = new Map<string, string[]>();
  for (const file of files) {
    const deps: string[] = [];
    for (const [, typeOnly, names, spec] of readFileSync(file, "utf8").matchAll(IMPORT)) {
      const braces = /^\{([^}]*)\}$/.exec(names.trim());
      const allTypes = braces?.[1]
        .split(",")
        .map((s) => s.trim())
        .filter(Boolean)
        .every((s) => s.startsWith("type "));
      if (typeOnly || allTypes) continue;
      const base = resolve(dirname(file), spec);
      const target = [`${base}.ts`, join(base, "index.ts")].find((p) => known.has(p));
      if (target) deps.push(target);
    }
    graph.set(file, deps);
  }
  return graph;
}

/** Every circle as the list of its files, found by depth-first search. */
function circles(graph: Map<string, string[]>): string[][] {
  const found: string[][] = [];
  const state = new Map<string, "open" | "done">();
  const path: string[] = [];
  const visit = (file: string) => {
    state.set(file, "open");
    path.push(file);
    for (const dep of graph.get(file) ?? []) {
      if (state.get(dep) === "open") found.push(path.slice(path.indexOf(dep)));
      else if (!state.has(dep)) visit(dep);
    }
    path.pop();
    state.set(file, "done");
  };
  for (const file of graph.keys()) if (!state.has(file)) visit(file);
  return found.map((c) => c.map((f) => relative(ENGINE, f)));
}

describe("engine imports", () => {
  it("form no circle of value imports", () => {
    const graph = valueImports();
    expect(graph.size).toBeGreaterThan(40);
    expect(circles(graph)).toEqual([]);
  });

  it("the check sees a circle when one exists", () => {
    const graph = new Map([
      ["/e/a.ts", ["/e/b.ts"]],
      ["/e/b.ts", ["/e/c.ts"]],
      ["/e/c.ts", ["/e/a.ts"]],
    ]);
    expect(circles(graph)).toHaveLength(1);
  });
});
