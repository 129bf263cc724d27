// The board picture's resize, in a worker: its decode into pixels (drawImage and getImageData on a
// canvas) and the Lanczos pass took 58–165 ms of the page's own thread at its start, while a long
// record was coming in. Here they hold nothing the page draws with. Asked and answered by
// `resizeOffThread.ts`:
//   ask    {id, url, width, height, fullWidth, fullHeight}   (full: the picture's own size)
//   answer {id, blob}   the picture as a PNG at that size, or null where it could not be made here

import { decodedPixels, pixelsServe, pngOf, type PictureSize } from "./picturePixels";
import { resample, type Pixels } from "./resample";

export type ResizeAsk = { id: number; url: string } & PictureSize;
export type ResizeAnswer = { id: number; blob: Blob | null };

type WorkerScope = { onmessage: ((event: MessageEvent<ResizeAsk>) => void) | null; postMessage(message: ResizeAnswer): void };
const scope = self as unknown as WorkerScope;
const offscreen = (width: number, height: number) => new OffscreenCanvas(width, height);

// The last picture's pixels: a resize they serve (picturePixels.ts) starts from them.
let kept: { url: string; pixels: Pixels } | null = null;

async function resized({ url, width, height, fullWidth, fullHeight }: ResizeAsk): Promise<Blob | null> {
  const size = { width, height, fullWidth, fullHeight };
  if (kept?.url !== url || !pixelsServe(kept.pixels, size)) kept = { url, pixels: await decodedPixels(url, size, offscreen) };
  return pngOf(resample(kept.pixels, width, height), offscreen);
}

scope.onmessage = (event) => {
  const ask = event.data;
  resized(ask).then(
    (blob) => scope.postMessage({ id: ask.id, blob }),
    () => scope.postMessage({ id: ask.id, blob: null }),
  );
};
