// The board picture scaled to the board's pixel size with a three-lobe Lanczos filter. Written here
// so the result is the same on every machine. The work is split into steps: the caller runs a few at
// a time between frames, so a large picture never blocks the page for long.

export type Pixels = { width: number; height: number; data: Uint8ClampedArray };

const LOBES = 3;

function sinc(x: number): number {
  if (x === 0) return 1;
  const p = Math.PI * x;
  return Math.sin(p) / p;
}
export function lanczos3(x: number): number {
  return x > -LOBES && x < LOBES ? sinc(x) * sinc(x / LOBES) : 0;
}

// For each output position: the first input index and the normalised weights from there.
type Taps = { start: Int32Array; count: Int32Array; weights: Float32Array; stride: number };
function taps(inSize: number, outSize: number): Taps {
  const scale = inSize / outSize;
  const stretch = Math.max(1, scale);
  const support = LOBES * stretch;
  const stride = Math.ceil(support) * 2 + 1;
  const start = new Int32Array(outSize);
  const count = new Int32Array(outSize);
  const weights = new Float32Array(outSize * stride);
  for (let o = 0; o < outSize; o++) {
    const centre = (o + 0.5) * scale;
    const first = Math.max(0, Math.floor(centre - support));
    const last = Math.min(inSize - 1, Math.ceil(centre + support) - 1);
    let total = 0;
    let n = 0;
    for (let i = first; i <= last && n < stride; i++, n++) {
      const w = lanczos3((i + 0.5 - centre) / stretch);
      weights[o * stride + n] = w;
      total += w;
    }
    if (total !== 0) for (let k = 0; k < n; k++) weights[o * stride + k]! /= total;
    start[o] = first;
    count[o] = n;
  }
  return { start, count, weights, stride };
}

// A generator of the work: each yield is one slice of rows done. `run` drives it to the end. A few
// rows a slice: the first slices run before the engine has compiled the loops, when 32 rows of a
// large board took one task of 50-70 ms on a loaded machine.
export function* resampleSteps(source: Pixels, width: number, height: number, rowsPerStep = 4): Generator<void, Pixels> {
  const sw = source.width;
  const sh = source.height;
  const src = source.data;
  const h = taps(sw, width);
  const v = taps(sh, height);
  // First across (source rows × output width), in floats, then down.
  const mid = new Float32Array(sh * width * 4);
  for (let y = 0; y < sh; y++) {
    const row = y * sw * 4;
    for (let x = 0; x < width; x++) {
      let r = 0;
      let g = 0;
      let b = 0;
      let a = 0;
      const base = x * h.stride;
      const first = h.start[x]!;
      const n = h.count[x]!;
      for (let k = 0; k < n; k++) {
        const w = h.weights[base + k]!;
        const p = row + (first + k) * 4;
        // Colour weighted by its alpha, so transparent edges do not darken.
        const pa = src[p + 3]! * w;
        r += src[p]! * pa;
        g += src[p + 1]! * pa;
        b += src[p + 2]! * pa;
        a += pa;
      }
      const o = (y * width + x) * 4;
      mid[o] = r;
      mid[o + 1] = g;
      mid[o + 2] = b;
      mid[o + 3] = a;
    }
    if (y % rowsPerStep === rowsPerStep - 1) yield;
  }
  const out = new Uint8ClampedArray(width * height * 4);
  for (let y = 0; y < height; y++) {
    const base = y * v.stride;
    const first = v.start[y]!;
    const n = v.count[y]!;
    for (let x = 0; x < width; x++) {
      let r = 0;
      let g = 0;
      let b = 0;
      let a = 0;
      for (let k = 0; k < n; k++) {
        const w = v.weights[base + k]!;
        const p = ((first + k) * width + x) * 4;
        r += mid[p]! * w;
        g += mid[p + 1]! * w;
        b += mid[p + 2]! * w;
        a += mid[p + 3]! * w;
      }
      const o = (y * width + x) * 4;
      if (a > 0) {
        out[o] = r / a;
        out[o + 1] = g / a;
        out[o + 2] = b / a;
      }
      out[o + 3] = a;
    }
    if (y % rowsPerStep === rowsPerStep - 1) yield;
  }
  return { width, height, data: out };
}

export function resample(source: Pixels, width: number, height: number): Pixels {
  const steps = resampleSteps(source, width, height);
  for (;;) {
    const next = steps.next();
    if (next.done) return next.value;
  }
}

// Runs the steps in slices of about `budgetMs`, yielding to the page between slices. Resolves with
// the result, or with null when `cancelled` turns true on the way.
export function runInSlices<T>(
  steps: Generator<void, T>,
  schedule: (task: () => void) => void,
  now: () => number,
  cancelled: () => boolean,
  budgetMs = 8,
): Promise<T | null> {
  return new Promise((resolve, reject) => {
    const slice = () => {
      if (cancelled()) return resolve(null);
      const end = now() + budgetMs;
      try {
        for (;;) {
          const next = steps.next();
          if (next.done) return resolve(next.value);
          if (now() >= end) break;
        }
      } catch (error) {
        return reject(error);
      }
      schedule(slice);
    };
    schedule(slice);
  });
}
