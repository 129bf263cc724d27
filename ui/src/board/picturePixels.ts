// The board picture's pixels out of its file and back into a PNG, on a canvas of the caller's kind:
// the resize worker has `OffscreenCanvas`, the page's own thread (where a browser has no canvas for
// workers) a document canvas. One way for both, so the two resizes start from the same pixels.

import type { Pixels } from "./resample";

// A resize's wanted size and the picture's own.
export type PictureSize = { width: number; height: number; fullWidth: number; fullHeight: number };

type AnyCanvas = HTMLCanvasElement | OffscreenCanvas;
type AnyContext = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;
export type MakeCanvas = (width: number, height: number) => AnyCanvas;

// What the browser's own decoder brings the picture to: at most twice the wanted size, so that the
// Lanczos pass has a few times less work and nothing holds the full picture's pixels (every built-in
// picture has the same size, so the full one is never decoded).
function decodedSize({ width, height, fullWidth, fullHeight }: PictureSize): { width: number; height: number } {
  return { width: Math.min(fullWidth, width * 2), height: Math.min(fullHeight, height * 2) };
}

// Whether pixels decoded for an earlier resize serve this one: at least twice its width, or the whole
// picture.
export function pixelsServe(pixels: Pixels, size: PictureSize): boolean {
  return pixels.width >= decodedSize(size).width;
}

function context2d(canvas: AnyCanvas, options?: CanvasRenderingContext2DSettings): AnyContext {
  const context = canvas.getContext("2d", options) as AnyContext | null;
  if (!context) throw new Error("no 2D canvas for the board picture");
  return context;
}

// The picture at `url`, decoded to the size above (a browser that ignores the size hint gives the
// whole picture). Throws where it cannot be fetched or decoded.
export async function decodedPixels(url: string, size: PictureSize, makeCanvas: MakeCanvas): Promise<Pixels> {
  const blob = await (await fetch(url)).blob();
  const hint = decodedSize(size);
  const bitmap = await createImageBitmap(blob, { resizeWidth: hint.width, resizeHeight: hint.height, resizeQuality: "high" });
  try {
    const canvas = makeCanvas(bitmap.width, bitmap.height);
    const context = context2d(canvas, { willReadFrequently: true });
    context.drawImage(bitmap, 0, 0);
    const { data } = context.getImageData(0, 0, canvas.width, canvas.height);
    return { width: canvas.width, height: canvas.height, data };
  } finally {
    bitmap.close();
  }
}

// The pixels as a PNG.
export function pngOf(pixels: Pixels, makeCanvas: MakeCanvas): Promise<Blob | null> {
  const canvas = makeCanvas(pixels.width, pixels.height);
  context2d(canvas).putImageData(new ImageData(pixels.data as Uint8ClampedArray<ArrayBuffer>, pixels.width, pixels.height), 0, 0);
  if ("convertToBlob" in canvas) return canvas.convertToBlob({ type: "image/png" });
  return new Promise((resolve) => canvas.toBlob(resolve, "image/png"));
}
