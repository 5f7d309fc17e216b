// Single-file HTML export: the map as a zoomable picture and a collapsible outline, carrying the whole
// map as data so that importing the page again restores it.
import type { NodeRecord } from "../../editor/engine";
import { stripHtml } from "../../editor/outlineText";
import { mapThemes } from "../../editor/themes/mapThemes";

export interface HtmlExportInput {
  title: string;
  svg: string;
  root: NodeRecord;
  bmap: unknown;
  bg: string;
}

const DATA_ID = "brellowmarsh-data";
const FONT_CSS =
  "https://cdn.jsdelivr.net/gh/orioncactus/pretendard@v1.3.9/dist/web/variable/pretendardvariable-dynamic-subset.min.css";
const SITE = "https://brellowmarsh.app";

export function escapeHtmlText(value: unknown): string {
  return String(value ?? "")
    .replace(/&/g, "&amp;")
    .replace(/</g, "&lt;")
    .replace(/>/g, "&gt;")
    .replace(/"/g, "&quot;");
}

// Links from the map become clickable only for these schemes; "javascript:" and the like stay text.
const LINK_SCHEMES = ["http:", "https:", "mailto:", "tel:"];
function isExportableLink(url: string): boolean {
  const m = /^\s*([a-z][a-z0-9+.-]*:)/i.exec(url);
  return !!m && LINK_SCHEMES.includes(m[1].toLowerCase());
}

// Levels go into class names, so only the listed ones are accepted.
const PRIORITY_LEVELS = ["1", "2", "3", "4", "5", "6"];
const PROGRESS_LABELS: Record<string, string> = {
  "1": "시작 전",
  "3": "25%",
  "5": "50%",
  "7": "75%",
  "8": "완료",
};

function badges(data: NodeRecord["data"]): string {
  let out = "";
  const icons = Array.isArray(data.icon) ? (data.icon as unknown[]) : [];
  for (const icon of icons) {
    if (typeof icon !== "string") continue;
    const at = icon.lastIndexOf("_");
    if (at < 0) continue;
    const name = icon.slice(0, at);
    const level = icon.slice(at + 1);
    if (name === "priority" && PRIORITY_LEVELS.includes(level))
      out += `<span class="b p${level}">우선순위 ${level}</span>`;
    else if (name === "progress" && Object.hasOwn(PROGRESS_LABELS, level))
      out += `<span class="b g">${PROGRESS_LABELS[level]}</span>`;
  }
  if (data.bmapDue) out += `<span class="b d">마감 ${escapeHtmlText(data.bmapDue)}</span>`;
  if (data.bmapWho) out += `<span class="b w">@${escapeHtmlText(data.bmapWho)}</span>`;
  const tags = Array.isArray(data.tag) ? (data.tag as unknown[]) : [];
  for (const tag of tags) {
    if (tag && typeof tag === "object") {
      const t = tag as { text?: unknown; bmap?: unknown };
      if (t.bmap === true) continue;
      out += `<span class="b t">#${escapeHtmlText(t.text)}</span>`;
    } else if (typeof tag === "string") out += `<span class="b t">#${escapeHtmlText(tag)}</span>`;
  }
  return out;
}

export function htmlListItem(node: NodeRecord, depth: number): string {
  const data = node.data ?? {};
  const text =
    escapeHtmlText(stripHtml(String(data.text ?? ""), data.richText === true).trim()) || "(빈 주제)";
  const head = `<span class="t">${text}</span>${badges(data)}`;
  let extras = "";
  if (typeof data.note === "string" && data.note)
    extras += `<div class="note">${escapeHtmlText(data.note).replace(/\r?\n/g, "<br>")}</div>`;
  if (typeof data.hyperlink === "string" && data.hyperlink) {
    const shown = escapeHtmlText(data.hyperlinkTitle || data.hyperlink);
    extras += isExportableLink(data.hyperlink)
      ? `<a class="link" href="${escapeHtmlText(data.hyperlink.trim())}" target="_blank" rel="noopener">${shown}</a>`
      : `<span class="link">${shown}</span>`;
  }
  const cls = `d${Math.min(depth, 3)}`;
  const children = node.children ?? [];
  if (children.length) {
    const items = children.map((c) => htmlListItem(c, depth + 1)).join("");
    return `<li class="${cls}"><details open><summary class="row">${head}</summary>${extras}<ul>${items}</ul></details></li>`;
  }
  return `<li class="${cls}"><div class="row leaf">${head}</div>${extras}</li>`;
}

/** The background only ever comes from the map-theme table; anything else falls back to the first theme. */
function themeBackground(bg: string): string {
  const known = mapThemes.map((t) => t.palette.bg);
  return known.find((c) => c.toLowerCase() === String(bg).toLowerCase()) ?? known[0];
}

const STYLE = `
:root{--bg:#f6f6f4;--card:#fff;--text:#1f2328;--sub:#5c6370;--line:#e3e3df;--accent:#2563eb;--mapbg:MAPBG}
@media (prefers-color-scheme:dark){:root{--bg:#1c1c1e;--card:#26262a;--text:#ececef;--sub:#a0a4ad;--line:#38383d;--accent:#7aa7ff}}
*,*::before,*::after{box-sizing:border-box}
html,body{margin:0;height:100%}
body{font-family:"Pretendard Variable",Pretendard,"Malgun Gothic","Apple SD Gothic Neo",system-ui,sans-serif;background:var(--bg);color:var(--text);display:flex;flex-direction:column}
header,footer{flex:none}
main{flex:1;position:relative;min-height:0}
header{display:flex;flex-wrap:wrap;align-items:center;gap:12px;padding:10px 16px;background:var(--card);border-bottom:1px solid var(--line)}
h1{font-size:17px;font-weight:700;margin:0;flex:1;min-width:120px}
button{font:inherit;color:inherit;background:transparent;border:0;border-radius:6px;padding:4px 10px;cursor:pointer}
button:hover{background:rgba(0,0,0,.07)}
.tabs{display:flex;background:var(--line);border-radius:8px;padding:2px}
.tabs button.on{background:var(--card);box-shadow:0 1px 2px rgba(0,0,0,.15);font-weight:600}
.tools button{font-size:15px}
#map{position:absolute;inset:0;overflow:hidden;background:var(--mapbg);cursor:grab;touch-action:none}
#map.drag{cursor:grabbing}
#stage{position:absolute;left:0;top:0;transform-origin:0 0}
#list{position:absolute;inset:0;overflow:auto;padding:24px 20px 60px;display:none}
#list ul{list-style:none;margin:0;padding-left:22px;border-left:1px solid var(--line)}
#list>ul{border-left:0;padding-left:0;max-width:880px;margin:0 auto}
.row{display:flex;flex-wrap:wrap;align-items:center;gap:6px;padding:4px 8px;border-radius:8px}
summary.row{list-style:none;cursor:pointer}
summary.row::-webkit-details-marker{display:none}
summary.row::before{content:"▸";color:var(--sub)}
details[open]>summary.row::before{content:"▾"}
.row.leaf{padding-left:26px}
.t:not(.b){font-weight:500}
.d0>details>.row>.t:not(.b),.d0>.row>.t:not(.b){font-size:20px;font-weight:800}
.d1>details>.row>.t:not(.b),.d1>.row>.t:not(.b){font-size:16px;font-weight:700}
.b{font-size:11px;border-radius:999px;padding:1px 8px;background:#ececec;color:#555}
.b.p1{background:#fde2e2;color:#b42318}.b.p2{background:#ffe8d6;color:#b54708}.b.p3{background:#e2ecfd;color:#1d4ed8}
.b.g{background:#e3f4e8;color:#1f7a3d}.b.d{background:#e2ecfd;color:#1d4ed8}.b.w{background:#ece5fa;color:#5b3fa8}
.note{background:var(--card);border:1px solid var(--line);border-radius:8px;font-size:13px;line-height:20px;color:var(--sub);margin:2px 0 6px 34px;padding:6px 10px}
.link{display:block;font-size:13px;color:var(--accent);margin:0 0 6px 34px}
footer{font-size:11px;color:var(--sub);padding:6px 16px;background:var(--card);border-top:1px solid var(--line)}
footer a{color:inherit}
@media print{header,footer,#map{display:none!important}#list{display:block!important;position:static;overflow:visible}body{display:block}}
`;

const SCRIPT = `(function(){
var map=document.getElementById("map"),stage=document.getElementById("stage"),svg=stage.querySelector("svg");
var s=1,x=0,y=0,W=1,H=1;
if(svg){var r=svg.getBoundingClientRect();W=parseFloat(svg.getAttribute("width"))||r.width||1;H=parseFloat(svg.getAttribute("height"))||r.height||1;}
function apply(){stage.style.transform="translate("+x+"px,"+y+"px) scale("+s+")";}
function fit(){var w=map.clientWidth,h=map.clientHeight;if(!w||!h)return;s=Math.min(w/W,h/H,1.5)*0.94;x=(w-W*s)/2;y=(h-H*s)/2;apply();}
function zoom(f,cx,cy){if(cx==null){cx=map.clientWidth/2;cy=map.clientHeight/2;}var n=Math.min(5,Math.max(0.1,s*f));x=cx-(cx-x)*n/s;y=cy-(cy-y)*n/s;s=n;apply();}
map.addEventListener("wheel",function(e){e.preventDefault();var b=map.getBoundingClientRect();zoom(e.deltaY<0?1.12:1/1.12,e.clientX-b.left,e.clientY-b.top);},{passive:false});
var down=null;
map.addEventListener("pointerdown",function(e){down={dx:e.clientX-x,dy:e.clientY-y};map.classList.add("drag");map.setPointerCapture(e.pointerId);});
map.addEventListener("pointermove",function(e){if(!down)return;x=e.clientX-down.dx;y=e.clientY-down.dy;apply();});
function up(){down=null;map.classList.remove("drag");}
map.addEventListener("pointerup",up);map.addEventListener("pointercancel",up);
document.getElementById("zIn").onclick=function(){zoom(1.2);};
document.getElementById("zOut").onclick=function(){zoom(1/1.2);};
document.getElementById("zFit").onclick=fit;
var tMap=document.getElementById("tMap"),tList=document.getElementById("tList"),list=document.getElementById("list"),tools=document.getElementById("zoomTools");
function show(m){map.style.display=m?"":"none";list.style.display=m?"none":"block";tools.style.visibility=m?"visible":"hidden";tMap.classList.toggle("on",m);tList.classList.toggle("on",!m);if(m)fit();}
tMap.onclick=function(){show(true);};tList.onclick=function(){show(false);};
window.addEventListener("resize",fit);
fit();
if(document.fonts&&document.fonts.ready)document.fonts.ready.then(fit);
})();`;

/** The carried map as JSON that can never close its script element early. */
function carriedJson(bmap: unknown): string {
  return JSON.stringify(bmap).replace(/</g, "\\u003c");
}

export function buildHtml(input: HtmlExportInput, now = new Date()): string {
  const title = escapeHtmlText(input.title);
  const date = now.toLocaleDateString("ko-KR");
  return `<!DOCTYPE html>
<html lang="ko">
<head>
<meta charset="UTF-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="generator" content="브렐로마시">
<title>${title}</title>
<!-- 맵 글꼴(프리텐다드, OFL). 인터넷이 없으면 PC 기본 글꼴로 보입니다 -->
<link rel="stylesheet" href="${FONT_CSS}">
<style>${STYLE.replace("MAPBG", themeBackground(input.bg))}</style>
</head>
<body>
<header><h1>${title}</h1><div class="tabs"><button id="tMap" class="on">맵</button><button id="tList">목록</button></div><div class="tools" id="zoomTools"><button id="zOut" title="축소">−</button><button id="zFit" title="화면에 맞추기">⤢</button><button id="zIn" title="확대">＋</button></div></header>
<main><div id="map"><div id="stage">${input.svg}</div></div><div id="list"><ul>${htmlListItem(input.root, 0)}</ul></div></main>
<footer>${escapeHtmlText(date)} · <a href="${SITE}" target="_blank" rel="noopener">브렐로마시</a>로 만든 맵 · 마우스 휠로 확대, 끌어서 이동 · 브렐로마시에서 이 파일을 "가져오기"하면 다시 편집할 수 있어요</footer>
<script type="application/json" id="${DATA_ID}">${carriedJson(input.bmap)}</script>
<script>${SCRIPT}</script>
</body>
</html>
`;
}

/** The map a page from `buildHtml` carries, or null for any other page or damaged data. */
export function readHtmlData(page: string): unknown {
  const open = `<script type="application/json" id="${DATA_ID}">`;
  const start = page.indexOf(open);
  if (start < 0) return null;
  const from = start + open.length;
  const end = page.indexOf("</script>", from);
  if (end < 0) return null;
  try {
    return JSON.parse(page.slice(from, end));
  } catch {
    return null;
  }
}
