// Exits 0 when the running Node.js satisfies package.json's "engines.node" (ranges of the forms
// "^a.b.c" and ">=a.b.c" joined by "||"), else prints the requirement and exits 1. Plain CommonJS
// so that an old Node.js can run it before anything is installed.
"use strict";
const path = require("path");
const wanted = require(path.join(__dirname, "..", "package.json")).engines.node;
const have = process.versions.node.split(".").map(Number);
const compare = (a, b) => a[0] - b[0] || a[1] - b[1] || a[2] - b[2];
const ok = wanted.split("||").some((range) => {
  const m = /^\s*(\^|>=)(\d+)\.(\d+)\.(\d+)\s*$/.exec(range);
  if (!m) throw new Error(`engines.node: unsupported range "${range}"`);
  const least = [Number(m[2]), Number(m[3]), Number(m[4])];
  return compare(have, least) >= 0 && (m[1] === ">=" || have[0] === least[0]);
});
if (!ok) console.log(wanted);
process.exit(ok ? 0 : 1);
