import { describe, expect, it } from "vitest";
import { lanczos3, resample, resampleSteps, runInSlices, type Pixels } from "./resample";

function image(width: number, height: number, pixel: (x: number, y: number) => [number, number, number, number]): Pixels {
  const data = new Uint8ClampedArray(width * height * 4);
  for (let y = 0; y < height; y++) for (let x = 0; x < width; x++) data.set(pixel(x, y), (y * width + x) * 4);
  return { width, height, data };
}
const at = (p: Pixels, x: number, y: number) => [...p.data.slice((y * p.width + x) * 4, (y * p.width + x) * 4 + 4)];

describe("three-lobe Lanczos resampling", () => {
  it("has the filter's known values", () => {
    expect(lanczos3(0)).toBe(1);
    expect(lanczos3(1)).toBeCloseTo(0, 12);
    expect(lanczos3(3)).toBe(0);
    expect(lanczos3(0.5)).toBeCloseTo(0.6079, 4);
  });

  it("keeps a flat picture flat at every size", () => {
    const flat = image(9, 7, () => [200, 100, 50, 255]);
    for (const [w, h] of [[3, 2], [9, 7], [20, 15]] as const) {
      const out = resample(flat, w, h);
      expect(out.width * out.height).toBe(w * h);
      for (let y = 0; y < h; y++) for (let x = 0; x < w; x++) expect(at(out, x, y)).toEqual([200, 100, 50, 255]);
    }
  });

  it("halves a two-by-two checker of 4 px blocks into its block colours", () => {
    const checker = image(8, 8, (x, y) => ((x < 4) === (y < 4) ? [0, 0, 0, 255] : [255, 255, 255, 255]));
    const out = resample(checker, 2, 2);
    expect(at(out, 0, 0)[0]).toBeLessThan(64);
    expect(at(out, 1, 0)[0]).toBeGreaterThan(191);
    expect(at(out, 0, 0)).toEqual(at(out, 1, 1));
  });

  it("is the same at identity size", () => {
    const ramp = image(6, 4, (x, y) => [x * 40, y * 60, 0, 255]);
    expect([...resample(ramp, 6, 4).data]).toEqual([...ramp.data]);
  });

  it("does not darken the colour at a transparent edge", () => {
    const edge = image(8, 1, (x) => (x < 4 ? [255, 0, 0, 0] : [0, 200, 0, 255]));
    const out = resample(edge, 4, 1);
    expect(at(out, 2, 0).slice(0, 3)).toEqual([0, 200, 0]);
  });

  it("runs in slices to the same result and stops when cancelled", async () => {
    const ramp = image(40, 40, (x, y) => [x * 6, y * 6, 100, 255]);
    const queue: (() => void)[] = [];
    let clock = 0;
    const done = runInSlices(resampleSteps(ramp, 13, 11, 4), (task) => queue.push(task), () => (clock += 5), () => false, 8);
    while (queue.length) queue.shift()!();
    expect([...(await done)!.data]).toEqual([...resample(ramp, 13, 11).data]);
    const cancelled = runInSlices(resampleSteps(ramp, 13, 11), (task) => task(), () => 0, () => true);
    expect(await cancelled).toBeNull();
  });
});
