// The board picture's resize, in a worker: its decode into pixels (drawImage and getImageData on a
// canvas) and the Lanczos pass took 58–165 ms of the page's own thread at its start, while a long
// record was coming in. Here they hold nothing the page draws with. Asked and answered by
// `resizeOffThread.ts`:
//   ask    {id, url, width, height, fullWidth, fullHeight}   (full: the picture's own size)
//   answer {id, blob}   the picture as a PNG at that size, or null where it could not be made here

import { resample, type Pixels } from "./resample";

export type ResizeAsk = { id: number; url: string; width: number; height: number; fullWidth: number; fullHeight: number };
export type ResizeAnswer = { id: number; blob: Blob | null };

type WorkerScope = { onmessage: ((event: MessageEvent<ResizeAsk>) => void) | null; postMessage(message: ResizeAnswer): void };
const scope = self as unknown as WorkerScope;

// The last picture's pixels, brought by the browser's decoder to at most twice the size asked then:
// a resize to a smaller board (or the same) starts from them.
let kept: { url: string; pixels: Pixels } | null = null;

async function sourcePixels(url: string, width: number, height: number, fullWidth: number, fullHeight: number): Promise<Pixels> {
  const fits = (pixels: Pixels) => pixels.width >= Math.min(fullWidth, width * 2);
  if (kept?.url === url && fits(kept.pixels)) return kept.pixels;
  const blob = await (await fetch(url)).blob();
  const bitmap = await createImageBitmap(blob, {
    resizeWidth: Math.min(fullWidth, width * 2),
    resizeHeight: Math.min(fullHeight, height * 2),
    resizeQuality: "high",
  });
  const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
  const context = canvas.getContext("2d", { willReadFrequently: true });
  if (!context) throw new Error("no 2D context in the worker");
  context.drawImage(bitmap, 0, 0);
  bitmap.close();
  const { data } = context.getImageData(0, 0, canvas.width, canvas.height);
  kept = { url, pixels: { width: canvas.width, height: canvas.height, data } };
  return kept.pixels;
}

async function resized({ url, width, height, fullWidth, fullHeight }: ResizeAsk): Promise<Blob> {
  const source = await sourcePixels(url, width, height, fullWidth, fullHeight);
  const result = resample(source, width, height);
  const canvas = new OffscreenCanvas(result.width, result.height);
  const context = canvas.getContext("2d");
  if (!context) throw new Error("no 2D context in the worker");
  context.putImageData(new ImageData(result.data as Uint8ClampedArray<ArrayBuffer>, result.width, result.height), 0, 0);
  return canvas.convertToBlob({ type: "image/png" });
}

scope.onmessage = (event) => {
  const ask = event.data;
  resized(ask).then(
    (blob) => scope.postMessage({ id: ask.id, blob }),
    () => scope.postMessage({ id: ask.id, blob: null }),
  );
};
