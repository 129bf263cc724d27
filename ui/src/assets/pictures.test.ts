import { describe, expect, it } from "vitest";

// Every built-in picture at the size the layout and the drawing expect, and the sounds as tagged MP3.

type Fs = { readFileSync(path: string | URL): Uint8Array; readdirSync(path: string | URL): string[] };
const fs = (await import("node:fs" as string)) as Fs;
const here = (path: string) => new URL(path, import.meta.url);

function pngSize(bytes: Uint8Array) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  expect([...bytes.slice(1, 4)].map((b) => String.fromCharCode(b)).join("")).toBe("PNG");
  // Bit depth 8, colour type 6 (RGBA).
  return { width: view.getUint32(16), height: view.getUint32(20), depth: bytes[24], colourType: bytes[25] };
}

function jpegSize(bytes: Uint8Array) {
  let i = 2;
  while (i < bytes.length) {
    const marker = bytes[i + 1]!;
    const length = (bytes[i + 2]! << 8) | bytes[i + 3]!;
    if (marker >= 0xc0 && marker <= 0xc3) {
      return { height: (bytes[i + 5]! << 8) | bytes[i + 6]!, width: (bytes[i + 7]! << 8) | bytes[i + 8]! };
    }
    i += 2 + length;
  }
  throw new Error("no frame header");
}

const levels = [0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100];
const families: [string, string, number, number][] = [
  ["images/board", "board", 3026, 3178],
  ["images/pieces", "pieces", 3072, 1720],
  ["images/stand", "standl", 1056, 1440],
  ["images/stand", "standr", 1056, 1440],
  ["images/stand", "box", 1802, 2259],
];

// The RGBA pixels of an 8-bit, non-interlaced RGBA PNG (what the built-in pictures are), decoded
// down to the row `lastRow` only.
const zlib = (await import("node:zlib" as string)) as { inflateSync(data: Uint8Array): Uint8Array };
function pngPixels(bytes: Uint8Array, lastRow: number) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const chunks: Uint8Array[] = [];
  for (let at = 8; at < bytes.length; ) {
    const length = view.getUint32(at);
    const type = String.fromCharCode(...bytes.slice(at + 4, at + 8));
    if (type === "IDAT") chunks.push(bytes.slice(at + 8, at + 8 + length));
    at += 12 + length;
  }
  const joined = new Uint8Array(chunks.reduce((n, c) => n + c.length, 0));
  chunks.reduce((at, c) => (joined.set(c, at), at + c.length), 0);
  const raw = zlib.inflateSync(joined);
  const width = view.getUint32(16);
  const height = view.getUint32(20);
  const stride = width * 4;
  const out = new Uint8Array(stride * height);
  for (let y = 0; y <= Math.min(lastRow, height - 1); y++) {
    const filter = raw[y * (stride + 1)]!;
    for (let x = 0; x < stride; x++) {
      const left = x >= 4 ? out[y * stride + x - 4]! : 0;
      const up = y > 0 ? out[(y - 1) * stride + x]! : 0;
      const corner = x >= 4 && y > 0 ? out[(y - 1) * stride + x - 4]! : 0;
      const p = left + up - corner;
      const paeth = Math.abs(p - left) <= Math.abs(p - up) && Math.abs(p - left) <= Math.abs(p - corner) ? left : Math.abs(p - up) <= Math.abs(p - corner) ? up : corner;
      const predictor = [0, left, up, (left + up) >> 1, paeth][filter]!;
      out[y * stride + x] = (raw[y * (stride + 1) + 1 + x]! + predictor) & 255;
    }
  }
  return { width, pixel: (x: number, y: number) => [...out.slice((y * width + x) * 4, (y * width + x) * 4 + 4)] };
}

describe("built-in pictures", () => {
  // Where the pieces lie: a band across the board inside its grid, and across each tray's floor. A
  // level must show there: the wood opaque, and darker level by level.
  it.each([
    ["images/board", "board", 300, 2700, 300],
    ["images/stand", "standr", 220, 860, 280],
    ["images/stand", "box", 420, 1300, 250],
  ])("%s/%s is opaque where the pieces lie and darkens with the level", (folder, stem, x0, x1, y0) => {
    const brightness = levels.map((level) => {
      const { pixel } = pngPixels(fs.readFileSync(here(`./${folder}/${stem}-${level}.png`)), y0 + 20);
      let sum = 0;
      let count = 0;
      for (let y = y0; y <= y0 + 20; y += 4)
        for (let x = x0; x <= x1; x += 4) {
          const [r, g, b, a] = pixel(x, y);
          expect(a, `${stem}-${level} alpha at ${x},${y}`).toBe(255);
          sum += r! + g! + b!;
          count += 1;
        }
      return sum / count;
    });
    brightness.slice(1).forEach((value, i) => expect(value, `${stem}: level ${levels[i + 1]} darker than ${levels[i]}`).toBeLessThan(brightness[i]!));
    expect(brightness[0]! - brightness.at(-1)!).toBeGreaterThan(150);
    // Decoding eleven large pictures is slow work, not a speed goal: a loaded machine gets time.
  }, 120_000);

  it.each(families)("%s/%s-<level> are %d × %d RGBA at all eleven levels", (folder, stem, width, height) => {
    for (const level of levels) {
      const size = pngSize(fs.readFileSync(here(`./${folder}/${stem}-${level}.png`)));
      expect(size, `${stem}-${level}`).toEqual({ width, height, depth: 8, colourType: 6 });
    }
  });

  it.each([
    ["green_head", 256, 215],
    ["orange_head", 256, 215],
    ["numbers", 747, 166],
  ])("%s is %d × %d", (stem, width, height) => {
    expect(pngSize(fs.readFileSync(here(`./images/misc/${stem}.png`)))).toMatchObject({ width, height });
  });

  it("has a 4736 × 3584 JPEG background", () => {
    expect(jpegSize(fs.readFileSync(here("./images/misc/bg-white.jpg")))).toEqual({ width: 4736, height: 3584 });
  });

  it.each(["komaoto1", "komaoto2", "komaoto3"])("%s is an MP3 with an ID3 tag", (stem) => {
    const bytes = fs.readFileSync(here(`./sounds/${stem}.mp3`));
    expect(String.fromCharCode(...bytes.slice(0, 3))).toBe("ID3");
    expect(bytes.length).toBeGreaterThan(1000);
  });
});
