// Checks that a change to the drawing leaves the pixels as they were: draws one small map using
// every kind of drawn piece in each layout and line style with this checkout's engine and with
// another checkout's (for example `git archive main ui | tar -x -C DIR`), and compares the
// screenshots byte for byte. Differing pairs are written to --out.
//   node bench/drawing_identity.mjs --against DIR [--out DIR]
import { mkdir, mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launchChromium } from "../tests/browser/chromium.mjs";
import { buildSite, buildSiteIn } from "./pageSites.mjs";

const args = process.argv.slice(2);
const opt = (name, fallback) => {
  const i = args.indexOf(`--${name}`);
  return i >= 0 ? args[i + 1] : fallback;
};
const against = opt("against", "");
const out = opt("out", join(tmpdir(), "drawing-identity"));
if (!against) throw new Error("--against DIR is required");

const LAYOUTS = [
  "logicalStructure",
  "mindMap",
  "organizationStructure",
  "catalogOrganization",
  "timeline",
  "verticalTimeline",
  "fishbone",
];
const CASES = [
  ...LAYOUTS.flatMap((layout) =>
    ["straight", "curve", "direct"].map((lineStyle) => ({ layout, lineStyle, rainbow: false })),
  ),
  ...LAYOUTS.map((layout) => ({ layout, lineStyle: "curve", rainbow: true })),
];

const dir = await mkdtemp(join(tmpdir(), "bm-identity-"));
const page = "tests/browser/drawing-page";
const ours = await buildSite(page, join(dir, "ours"));
const before = await buildSiteIn(against, page, join(dir, "before"));
const context = await launchChromium(join(dir, "profile"), { viewport: { width: 1280, height: 800 } });

async function shot(site, c) {
  const p = await context.newPage();
  await p.goto(site.url);
  await p.waitForSelector("body[data-ready='1']");
  const elements = await p.evaluate((a) => window.drawFixture(a.layout, a.lineStyle, a.rainbow), c);
  const image = await p.screenshot();
  await p.close();
  return { image, elements };
}

let differ = 0;
try {
  for (const c of CASES) {
    const a = await shot(before, c);
    const b = await shot(ours, c);
    const name = `${c.layout}-${c.lineStyle}${c.rainbow ? "-rainbow" : ""}`;
    const same = a.image.equals(b.image);
    console.log(`${same ? "same  " : "DIFFER"} ${name}: elements ${a.elements} -> ${b.elements}`);
    if (!same) {
      differ++;
      await mkdir(out, { recursive: true });
      await writeFile(join(out, `${name}-before.png`), a.image);
      await writeFile(join(out, `${name}-after.png`), b.image);
    }
  }
} finally {
  await context.close();
  await ours.close();
  await before.close();
  await rm(dir, { recursive: true, force: true });
}
console.log(
  differ ? `${differ} of ${CASES.length} differ; images in ${out}` : `all ${CASES.length} identical`,
);
process.exitCode = differ ? 1 : 0;
