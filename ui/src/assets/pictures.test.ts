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

describe("built-in pictures", () => {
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
