// Draws the board's pictures as SVG and rasterises them with rsvg-convert (Debian's librsvg2-bin);
// the background goes through pngtopnm and cjpeg (netpbm, libjpeg-turbo-progs). The piece sounds are
// synthesised with sox and encoded with lame. Everything is computed from fixed numbers, so a second
// run writes the same files. The outputs are committed: the build only bundles them.
//
//   node art/generate.mjs            every picture and sound
//   node art/generate.mjs --only board,pieces
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const ui = join(dirname(fileURLToPath(import.meta.url)), "..");
const images = join(ui, "src/assets/images");
const sounds = join(ui, "src/assets/sounds");
const work = mkdtempSync(join(tmpdir(), "tavum-art-"));
const only = (() => {
  const i = process.argv.indexOf("--only");
  return i < 0 ? null : new Set(process.argv[i + 1].split(","));
})();
const wanted = (family) => !only || only.has(family);
const levels = [0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100];

// A small fixed-seed generator for the wood grain, so every run draws the same lines.
function random(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}
const mix = (a, b, t) => a.map((v, i) => Math.round(v + (b[i] - v) * t));
const rgb = (c) => `rgb(${c[0]},${c[1]},${c[2]})`;
const r2 = (v) => Math.round(v * 100) / 100;

function rasterise(svg, out, width, height) {
  const source = join(work, "picture.svg");
  writeFileSync(source, svg);
  mkdirSync(dirname(out), { recursive: true });
  execFileSync("rsvg-convert", ["--width", String(width), "--height", String(height), "--format", "png", "--output", out, source]);
}

const svgOpen = (w, h) =>
  `<svg xmlns="http://www.w3.org/2000/svg" width="${w}" height="${h}" viewBox="0 0 ${w} ${h}">`;

// Wavy grain lines across a rectangle, running mostly along the longer side.
function grain(seed, x, y, w, h, colour, count, vertical) {
  const next = random(seed);
  let paths = "";
  for (let i = 0; i < count; i++) {
    const at = next();
    const wobble = (next() - 0.5) * 0.02;
    const width = 2 + next() * 6;
    const opacity = 0.05 + next() * 0.1;
    const p = (u, v) => (vertical ? `${r2(x + v * w)},${r2(y + u * h)}` : `${r2(x + u * w)},${r2(y + v * h)}`);
    const v0 = at;
    const v1 = at + wobble + (next() - 0.5) * 0.01;
    const v2 = at - wobble + (next() - 0.5) * 0.01;
    const v3 = at + (next() - 0.5) * 0.01;
    paths += `<path d="M${p(0, v0)} C${p(0.33, v1)} ${p(0.66, v2)} ${p(1, v3)}" stroke="${colour}" stroke-width="${r2(width)}" stroke-opacity="${r2(opacity)}" fill="none"/>`;
  }
  return paths;
}

// The board: grid lines exactly where the layout expects them.
const gridX = [205, 486, 774, 1063, 1351, 1640, 1929, 2218, 2506, 2787];
const gridY = [153, 449, 753, 1071, 1387, 1705, 2022, 2340, 2649, 2946];
function boardSvg(level) {
  const t = level / 100;
  const wood = mix([246, 228, 184], [178, 122, 60], t);
  const dark = mix([196, 160, 104], [110, 66, 26], t);
  const line = mix([40, 28, 14], [20, 12, 6], t);
  const w = 3026;
  const h = 3178;
  // The wood reaches 90 px beyond the outer grid lines; the rest of the picture is clear, so the
  // stands beside the board are never covered by it.
  const pad = 90;
  const x0 = gridX[0] - pad;
  const y0 = gridY[0] - pad;
  const bw = gridX[9] - gridX[0] + 2 * pad;
  const bh = gridY[9] - gridY[0] + 2 * pad;
  let s = svgOpen(w, h);
  s += `<defs><linearGradient id="sheen" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="#fff" stop-opacity="0.12"/><stop offset="1" stop-color="#000" stop-opacity="0.06"/></linearGradient>`;
  s += `<clipPath id="wood"><rect x="${x0}" y="${y0}" width="${bw}" height="${bh}" rx="14"/></clipPath>`;
  // The shadow is a blurred dark copy drawn first, then the wood over it: a drop-shadow primitive on
  // the wood itself is not drawn at all by some renderers (librsvg 2.54 drops the whole element),
  // which left the board without its wood and every level looking the same.
  s += `<filter id="shadow" x="-5%" y="-5%" width="110%" height="110%"><feGaussianBlur stdDeviation="14"/></filter></defs>`;
  s += `<rect x="${x0 + 10}" y="${y0 + 14}" width="${bw}" height="${bh}" rx="14" fill="#000" fill-opacity="0.25" filter="url(#shadow)"/>`;
  s += `<rect x="${x0}" y="${y0}" width="${bw}" height="${bh}" rx="14" fill="${rgb(wood)}"/>`;
  s += `<g clip-path="url(#wood)">${grain(1000 + level, x0, y0, bw, bh, rgb(dark), 90, true)}</g>`;
  s += `<rect x="${x0}" y="${y0}" width="${bw}" height="${bh}" rx="14" fill="url(#sheen)"/>`;
  s += `<rect x="${x0 + 4}" y="${y0 + 4}" width="${bw - 8}" height="${bh - 8}" rx="11" fill="none" stroke="${rgb(dark)}" stroke-width="8" stroke-opacity="0.5"/>`;
  for (const x of gridX) s += `<line x1="${x}" y1="${gridY[0]}" x2="${x}" y2="${gridY[9]}" stroke="${rgb(line)}" stroke-width="${x === gridX[0] || x === gridX[9] ? 14 : 7}"/>`;
  for (const y of gridY) s += `<line x1="${gridX[0]}" y1="${y}" x2="${gridX[9]}" y2="${y}" stroke="${rgb(line)}" stroke-width="${y === gridY[0] || y === gridY[9] ? 14 : 7}"/>`;
  for (const x of [gridX[3], gridX[6]]) for (const y of [gridY[3], gridY[6]]) s += `<circle cx="${x}" cy="${y}" r="20" fill="${rgb(line)}"/>`;
  return s + "</svg>";
}

// The piece sheet: 8 × 4 cells of 384 × 430; rows 0 and 1 upright, rows 2 and 3 the same turned.
const cellW = 384;
const cellH = 430;
const faces = [
  // column, row, text, size (0..1 of the cell), promoted
  [0, 0, "王", 1.0, false],
  [0, 1, "玉", 1.0, false],
  [1, 0, "飛", 0.97, false],
  [2, 0, "角", 0.97, false],
  [3, 0, "金", 0.94, false],
  [4, 0, "銀", 0.94, false],
  [5, 0, "桂", 0.91, false],
  [6, 0, "香", 0.89, false],
  [7, 0, "歩", 0.86, false],
  [1, 1, "龍", 0.97, true],
  [2, 1, "馬", 0.97, true],
  [4, 1, "全", 0.94, true],
  [5, 1, "圭", 0.91, true],
  [6, 1, "杏", 0.89, true],
  [7, 1, "と", 0.86, true],
];
function pieceShape(cx, top, size) {
  // A five-sided piece: narrow shoulders at the top, wider base.
  const h = 400 * size;
  const base = 340 * size;
  const shoulder = 270 * size;
  const y0 = top + (cellH - h) / 2 + 6;
  const yS = y0 + h * 0.22;
  const y1 = y0 + h;
  return `M${r2(cx)},${r2(y0)} L${r2(cx + shoulder / 2)},${r2(yS)} L${r2(cx + base / 2)},${r2(y1)} L${r2(cx - base / 2)},${r2(y1)} L${r2(cx - shoulder / 2)},${r2(yS)} Z`;
}
function piecesSvg(level) {
  const t = level / 100;
  const face = mix([252, 236, 196], [206, 156, 88], t);
  const edge = mix([170, 130, 76], [110, 70, 30], t);
  const ink = "#1a1208";
  const red = "#b3121a";
  let s = svgOpen(3072, 1720);
  s += `<defs><linearGradient id="lit" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#fff" stop-opacity="0.25"/><stop offset="1" stop-color="#000" stop-opacity="0.08"/></linearGradient></defs>`;
  for (const [col, row, text, size, promoted] of faces) {
    for (const turned of [false, true]) {
      const x = col * cellW;
      const y = (row + (turned ? 2 : 0)) * cellH;
      const cx = x + cellW / 2;
      const d = pieceShape(cx, y, size);
      const fontSize = Math.round(200 * size);
      const body =
        `<path d="${d}" fill="${rgb(face)}" stroke="${rgb(edge)}" stroke-width="7" stroke-linejoin="round"/>` +
        `<path d="${d}" fill="url(#lit)"/>` +
        `<text x="${cx}" y="${r2(y + cellH / 2 + 70 * size + 30)}" font-family="Noto Serif CJK JP" font-weight="bold" font-size="${fontSize}" text-anchor="middle" fill="${promoted ? red : ink}">${text}</text>`;
      s += turned ? `<g transform="rotate(180 ${cx} ${y + cellH / 2})">${body}</g>` : body;
    }
  }
  return s + "</svg>";
}

// A stand: a tray whose inner floor covers the body where the pieces lie.
function trayRect(x0, y0, x1, y1, level, seed, w, h) {
  const t = level / 100;
  const wood = mix([232, 200, 142], [140, 88, 38], t);
  const rim = mix([196, 156, 98], [96, 56, 20], t);
  const floor = mix([240, 212, 160], [156, 102, 48], t);
  let s = svgOpen(w, h);
  // Narrow rims: the picture's margins around the body stay clear, so a stand never reaches under
  // the board beside it.
  const m = 22;
  s += `<rect x="${x0 - m * 2}" y="${y0 - m * 2}" width="${x1 - x0 + m * 4}" height="${y1 - y0 + m * 4}" rx="18" fill="${rgb(rim)}"/>`;
  s += `<rect x="${x0 - m}" y="${y0 - m}" width="${x1 - x0 + m * 2}" height="${y1 - y0 + m * 2}" rx="12" fill="${rgb(wood)}"/>`;
  s += `<rect x="${x0 - 4}" y="${y0 - 4}" width="${x1 - x0 + 8}" height="${y1 - y0 + 8}" rx="8" fill="${rgb(floor)}"/>`;
  s += grain(seed + level, x0 - 4, y0 - 4, x1 - x0 + 8, y1 - y0 + 8, rgb(rim), 30, false);
  return s + "</svg>";
}
// The right-hand (near) stand's body is x 200..880, y 260..1185 of its 1056 × 1440 picture; the
// left-hand one is centred in a 1468-wide frame, so its body x 385..1060 is 179..854 in the picture.
const standrSvg = (level) => trayRect(200, 260, 880, 1185, level, 2000, 1056, 1440);
const standlSvg = (level) => trayRect(179, 220, 854, 1160, level, 3000, 1056, 1440);
// The box is fitted into a 1082 × 2259 frame (scale 1082 / 1802); its body there, x 240..800 and
// y 590..1540, is x 400..1332 and y 230..1813 of the 1802 × 2259 picture.
const boxSvg = (level) => trayRect(400, 230, 1332, 1813, level, 4000, 1802, 2259);

function backgroundSvg() {
  const w = 4736;
  const h = 3584;
  let s = svgOpen(w, h);
  s += `<defs><radialGradient id="paper" cx="0.5" cy="0.45" r="0.75"><stop offset="0" stop-color="#fbfaf6"/><stop offset="1" stop-color="#ece8de"/></radialGradient></defs>`;
  s += `<rect width="${w}" height="${h}" fill="url(#paper)"/>`;
  // Long soft fibres, as in hand-made paper.
  const next = random(5000);
  for (let i = 0; i < 160; i++) {
    const x = next() * w;
    const y = next() * h;
    const a = next() * Math.PI * 2;
    const len = 80 + next() * 260;
    s += `<path d="M${r2(x)},${r2(y)} q${r2(Math.cos(a) * len * 0.5 + 20)},${r2(Math.sin(a) * len * 0.5 - 20)} ${r2(Math.cos(a) * len)},${r2(Math.sin(a) * len)}" stroke="#c9bfa8" stroke-opacity="${r2(0.12 + next() * 0.15)}" stroke-width="${r2(1.5 + next() * 2)}" fill="none"/>`;
  }
  return s + "</svg>";
}

// The arrow heads: a triangle pointing down, its base across the top, with the shaft's stub.
function headSvg(colour) {
  let s = svgOpen(256, 215);
  s += `<path d="M1,0 L250,0 L128,215 Z" fill="${colour}"/>`;
  s += `<rect x="75" y="0" width="100" height="8" fill="${colour}"/>`;
  return s + "</svg>";
}

// The coordinate numbers: 9 × 2 cells of 83 px, ranks 一 to 九 on top, files 1 to 9 below.
function numbersSvg() {
  const ranks = "一二三四五六七八九";
  let s = svgOpen(747, 166);
  for (let i = 0; i < 9; i++) {
    const cx = i * 83 + 41.5;
    s += `<text x="${cx}" y="68" font-family="Noto Sans CJK JP" font-weight="bold" font-size="64" text-anchor="middle" fill="#2b2013">${ranks[i]}</text>`;
    s += `<text x="${cx}" y="151" font-family="Noto Sans CJK JP" font-weight="bold" font-size="68" text-anchor="middle" fill="#2b2013">${i + 1}</text>`;
  }
  return s + "</svg>";
}

function jpeg(svg, out, width, height) {
  const png = join(work, "bg.png");
  const ppm = join(work, "bg.ppm");
  rasterise(svg, png, width, height);
  writeFileSync(ppm, execFileSync("pngtopnm", [png], { maxBuffer: 1 << 28 }));
  mkdirSync(dirname(out), { recursive: true });
  execFileSync("cjpeg", ["-quality", "85", "-optimize", "-outfile", out, ppm]);
}

// A piece put down: a short bright click of filtered noise over a low wooden knock, pitched by group.
function pieceSound(name, knockHz, clickHz, seconds) {
  const wav = join(work, `${name}.wav`);
  execFileSync("sox", [
    "-R", "-n", "-r", "44100", "-c", "1", "-b", "16", wav,
    "synth", String(seconds), "pinknoise", "synth", String(seconds), "sine", "amod", String(knockHz),
    "fade", "q", "0.002", String(seconds), String(seconds - 0.01),
    "bandpass", String(clickHz), "1200",
    "gain", "-n", "-3",
  ]);
  const shaped = join(work, `${name}-shaped.wav`);
  execFileSync("sox", ["-R", wav, shaped, "pad", "0.035", "fade", "t", "0", String(seconds + 0.035), String(seconds * 0.8), "gain", "-n", "-2"]);
  mkdirSync(sounds, { recursive: true });
  execFileSync("lame", [
    "--quiet", "-b", "128", "--noreplaygain", "--add-id3v2", "--id3v2-only",
    "--tt", name, "--ta", "Tavum", "--tc", "synthesised with sox",
    shaped, join(sounds, `${name}.mp3`),
  ]);
}

try {
  for (const level of levels) {
    if (wanted("board")) rasterise(boardSvg(level), join(images, "board", `board-${level}.png`), 3026, 3178);
    if (wanted("pieces")) rasterise(piecesSvg(level), join(images, "pieces", `pieces-${level}.png`), 3072, 1720);
    if (wanted("stand")) {
      rasterise(standlSvg(level), join(images, "stand", `standl-${level}.png`), 1056, 1440);
      rasterise(standrSvg(level), join(images, "stand", `standr-${level}.png`), 1056, 1440);
      rasterise(boxSvg(level), join(images, "stand", `box-${level}.png`), 1802, 2259);
    }
  }
  if (wanted("misc")) {
    jpeg(backgroundSvg(), join(images, "misc", "bg-white.jpg"), 4736, 3584);
    rasterise(headSvg("rgb(47,70,5)"), join(images, "misc", "green_head.png"), 256, 215);
    rasterise(headSvg("rgb(148,2,0)"), join(images, "misc", "orange_head.png"), 256, 215);
    rasterise(numbersSvg(), join(images, "misc", "numbers.png"), 747, 166);
  }
  if (wanted("sounds")) {
    pieceSound("komaoto1", 1400, 2600, 0.16);
    pieceSound("komaoto2", 1000, 2000, 0.18);
    pieceSound("komaoto3", 700, 1500, 0.2);
  }
} finally {
  rmSync(work, { recursive: true, force: true });
}
