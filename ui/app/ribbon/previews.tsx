// Small drawings in the format tab's menus: node shapes, map themes and layouts.
import type { Palette } from "../../editor/themes/mapThemes";

export const SHAPES = [
  { shape: "roundedRectangle", label: "둥근 사각형" },
  { shape: "rectangle", label: "사각형" },
  { shape: "ellipse", label: "타원" },
  { shape: "circle", label: "원" },
  { shape: "diamond", label: "마름모" },
  { shape: "parallelogram", label: "평행사변형" },
  { shape: "octagonalRectangle", label: "팔각형" },
];

const SHAPE_DRAWINGS: Record<string, React.JSX.Element> = {
  roundedRectangle: <rect x="2" y="5" width="16" height="10" rx="3" />,
  rectangle: <rect x="2" y="5" width="16" height="10" />,
  ellipse: <ellipse cx="10" cy="10" rx="8" ry="5.5" />,
  circle: <circle cx="10" cy="10" r="7" />,
  diamond: <path d="M10 3 L18 10 L10 17 L2 10 Z" />,
  parallelogram: <path d="M6 5 H18 L14 15 H2 Z" />,
  octagonalRectangle: <path d="M5 5 H15 L18 8 V12 L15 15 H5 L2 12 V8 Z" />,
};

export function ShapeIcon({ shape }: { shape: string }) {
  return (
    <svg
      width="20"
      height="20"
      viewBox="0 0 20 20"
      fill="none"
      stroke="currentColor"
      strokeWidth="1.4"
      aria-hidden="true"
    >
      {SHAPE_DRAWINGS[shape] ?? SHAPE_DRAWINGS.roundedRectangle}
    </svg>
  );
}

const THEME_CURVES = [
  "M60 32 C 44 32, 44 16, 30 16",
  "M60 32 C 44 32, 44 48, 30 48",
  "M60 32 C 76 32, 76 16, 90 16",
  "M60 32 C 76 32, 76 48, 90 48",
];
const THEME_PILLS = [
  [8, 11],
  [8, 43],
  [88, 11],
  [88, 43],
];

export function ThemePreview({ palette }: { palette: Palette }) {
  const branch = (i: number) =>
    palette.branches[i % Math.max(1, palette.branches.length)] ?? palette.rootFill;
  return (
    <svg width="120" height="64" viewBox="0 0 120 64" aria-hidden="true">
      <rect width="120" height="64" rx="8" fill={palette.bg} />
      {THEME_CURVES.map((d, i) => (
        <path key={d} d={d} fill="none" stroke={branch(i)} strokeWidth="2" strokeLinecap="round" />
      ))}
      {THEME_PILLS.map(([x, y], i) => (
        <rect
          key={i}
          x={x}
          y={y}
          width="24"
          height="10"
          rx="5"
          fill={palette.bg}
          stroke={branch(i)}
          strokeWidth="1.5"
        />
      ))}
      <rect x="44" y="25" width="32" height="14" rx="7" fill={palette.rootFill} />
    </svg>
  );
}

interface LayoutDrawing {
  root: [number, number];
  lines?: string;
  boxes?: Array<[number, number]>;
  /** Box size when not 8 × 5. */
  box?: [number, number];
}

const LAYOUT_DRAWINGS: Record<string, LayoutDrawing> = {
  mindMap: {
    root: [15, 13],
    lines: "M15 16 H10 M25 16 H30 M10 8 V24 M30 8 V24",
    boxes: [
      [2, 5],
      [2, 21],
      [30, 5],
      [30, 21],
    ],
  },
  logicalStructure: {
    root: [2, 13],
    lines: "M12 16 H18 M18 7 V25 M18 7 H22 M18 16 H22 M18 25 H22",
    boxes: [
      [22, 4],
      [22, 13],
      [22, 22],
    ],
  },
  logicalStructureLeft: {
    root: [28, 13],
    lines: "M28 16 H22 M22 7 V25 M22 7 H18 M22 16 H18 M22 25 H18",
    boxes: [
      [10, 4],
      [10, 13],
      [10, 22],
    ],
  },
  organizationStructure: {
    root: [15, 3],
    lines: "M20 9 V14 M8 14 H32 M8 14 V19 M20 14 V19 M32 14 V19",
    boxes: [
      [4, 19],
      [16, 19],
      [28, 19],
    ],
  },
  catalogOrganization: {
    root: [15, 3],
    lines: "M20 9 V12 M9 12 H31 M9 12 V28 M31 12 V28 M9 18 H12 M9 25 H12 M31 18 H28",
    boxes: [
      [12, 15.5],
      [12, 22.5],
      [21, 15.5],
    ],
    box: [7, 5],
  },
  timeline: {
    root: [2, 13],
    lines: "M3 16 H37 M19 11 V16 M31 11 V16",
    boxes: [
      [15, 6],
      [27, 6],
    ],
  },
  timeline2: {
    root: [2, 13],
    lines: "M3 16 H37 M19 11 V16 M31 21 V16",
    boxes: [
      [15, 6],
      [27, 21],
    ],
  },
  verticalTimeline: {
    root: [15, 2],
    lines: "M20 3 V29 M20 13.5 H24 M20 22.5 H16",
    boxes: [
      [24, 11],
      [8, 20],
    ],
  },
  fishbone: { root: [28, 13], lines: "M3 16 H28 M10 16 L5 7 M18 16 L13 7 M10 16 L5 25 M18 16 L13 25" },
  rightFishbone: { root: [2, 13], lines: "M12 16 H37 M30 16 L35 7 M22 16 L27 7 M30 16 L35 25 M22 16 L27 25" },
};

export function LayoutIcon({ layout }: { layout: string }) {
  const d = LAYOUT_DRAWINGS[layout] ?? { root: [15, 13] };
  const [bw, bh] = d.box ?? [8, 5];
  return (
    <svg width="40" height="32" viewBox="0 0 40 32" aria-hidden="true" className="layout-icon">
      {d.lines && (
        <path d={d.lines} fill="none" stroke="currentColor" strokeWidth="1.4" strokeLinecap="round" />
      )}
      {d.boxes?.map(([x, y], i) => (
        <rect
          key={i}
          x={x}
          y={y}
          width={bw}
          height={bh}
          rx="2"
          fill="none"
          stroke="currentColor"
          strokeWidth="1.4"
        />
      ))}
      <rect x={d.root[0]} y={d.root[1]} width="10" height="6" rx="3" fill="currentColor" />
    </svg>
  );
}
