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

const MIT_GRANT = `Permission is hereby granted, free of charge, to any person obtaining a copy of this software and
associated documentation files (the "Software"), to deal in the Software without restriction,
including without limitation the rights to use, copy, modify, merge, publish, distribute,
sublicense, and/or sell copies of the Software, and to permit persons to whom the Software is
furnished to do so, subject to the following conditions:

The above copyright notice and this permission notice shall be included in all copies or substantial
portions of the Software.

THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED.`;

const LGPL_NOTE = `Used as a shared library of the operating system, unmodified. The licence text is at
https://www.gnu.org/licenses/old-licenses/lgpl-2.1.html (on Debian: /usr/share/common-licenses/LGPL-2.1).`;

/** The C++ libraries of the executable and its desktop shell, which the page's build cannot see. */
const NATIVE_LIBRARIES: ReadonlyArray<{ name: string; license: string; text: string }> = [
  {
    name: "Boost (Boost.JSON)",
    license: "BSL-1.0",
    text: `Boost Software License - Version 1.0

Permission is hereby granted, free of charge, to any person or organization obtaining a copy of the
software and accompanying documentation covered by this license (the "Software") to use, reproduce,
display, distribute, execute, and transmit the Software, and to prepare derivative works of the
Software, and to permit third-parties to whom the Software is furnished to do so, all subject to the
following: the copyright notices in the Software and this entire statement must be included in all
copies of the Software, in whole or in part, and all derivative works of the Software.

THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED.`,
  },
  {
    name: "libcurl",
    license: "curl",
    text: `Copyright (c) Daniel Stenberg, <daniel@haxx.se>, and many contributors.

Permission to use, copy, modify, and distribute this software for any purpose with or without fee is
hereby granted, provided that the above copyright notice and this permission notice appear in all
copies.

THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED.`,
  },
  {
    name: "Brotli",
    license: "MIT",
    text: `Copyright (c) 2009, 2010, 2013-2016 by the Brotli Authors.\n\n${MIT_GRANT}`,
  },
  { name: "GTK 3", license: "LGPL-2.1-or-later", text: `Copyright (C) The GTK Team.\n\n${LGPL_NOTE}` },
  {
    name: "WebKitGTK",
    license: "LGPL-2.1-or-later and BSD-2-Clause",
    text: `Copyright (C) The WebKit and WebKitGTK contributors.\n\n${LGPL_NOTE}`,
  },
];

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
  let out =
    "# Third-party notices\n\n브렐로마시 includes the following open-source components.\n\n# The page (npm)\n";
  for (const p of unique) {
    out += `\n## ${p.name} ${p.version}\n\nLicence: ${p.license}\n`;
    if (p.text) out += `\n\`\`\`\n${p.text}\n\`\`\`\n`;
  }
  out += "\n# The program and its window (C++)\n";
  for (const lib of NATIVE_LIBRARIES) {
    out += `\n## ${lib.name}\n\nLicence: ${lib.license}\n\n\`\`\`\n${lib.text}\n\`\`\`\n`;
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
