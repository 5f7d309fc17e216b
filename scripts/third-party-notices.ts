// Writes THIRD_PARTY_NOTICES.md into the page build: every npm package whose code, styles or fonts
// end up in the bundle, with its licence text as the package ships it.
import { readFileSync, readdirSync, existsSync } from "node:fs";
import { join, sep } from "node:path";
import type { Plugin } from "vite";

function packageRootOf(id: string): string | null {
  const marker = `${sep}node_modules${sep}`;
  const at = id.lastIndexOf(marker);
  if (at < 0) return null;
  const rest = id.slice(at + marker.length).split(sep);
  const depth = rest[0].startsWith("@") ? 2 : 1;
  return id.slice(0, at + marker.length) + rest.slice(0, depth).join(sep);
}

function licenceText(root: string): string | null {
  const file = readdirSync(root).find((name) => /^(licen[cs]e|copying|notice)(\.|$)/i.test(name));
  return file ? readFileSync(join(root, file), "utf8").trim() : null;
}

export function collectNotices(moduleIds: Iterable<string>): string {
  const roots = new Set<string>();
  for (const id of moduleIds) {
    const root = packageRootOf(id.replace(/\?.*$/, "").replace(/^\0/, ""));
    if (root && existsSync(join(root, "package.json"))) roots.add(root);
  }
  const packages = [...roots]
    .map((root) => {
      const pkg: { name: string; version: string; license?: string } = JSON.parse(
        readFileSync(join(root, "package.json"), "utf8"),
      );
      return {
        name: pkg.name,
        version: pkg.version,
        license: pkg.license ?? "UNKNOWN",
        text: licenceText(root),
      };
    })
    .sort((a, b) => a.name.localeCompare(b.name));
  const unique = packages.filter((p, i) => i === 0 || p.name !== packages[i - 1].name);
  let out = "# Third-party notices\n\n브렐로마시 includes the following open-source components.\n";
  for (const p of unique) {
    out += `\n## ${p.name} ${p.version}\n\nLicence: ${p.license}\n`;
    if (p.text) out += `\n\`\`\`\n${p.text}\n\`\`\`\n`;
  }
  return out;
}

export function thirdPartyNotices(): Plugin {
  let root = process.cwd();
  return {
    name: "third-party-notices",
    apply: "build",
    configResolved(config) {
      root = config.root;
    },
    generateBundle(_options, bundle) {
      // Fonts and pictures are assets, not modules: take their source files too.
      const ids = [...this.getModuleIds()];
      for (const file of Object.values(bundle)) {
        if (file.type === "asset") ids.push(...file.originalFileNames.map((f) => join(root, f)));
      }
      this.emitFile({ type: "asset", fileName: "THIRD_PARTY_NOTICES.md", source: collectNotices(ids) });
    },
  };
}
