import { useEffect, useRef, useState } from "react";
import { log, errorText } from "../../log";
import { resampleSteps, runInSlices } from "../../board/resample";
import { boardImageGeometry } from "../../board/geometry";
import { resizeOffThread } from "../../board/resizeOffThread";

// The board picture resampled to the grid's device-pixel size, in a worker (or, where the browser
// has none for it, in slices between frames) so the page stays responsive, at most once per 300 ms,
// one at a time; the older bitmap stays until a newer one is ready. The first run waits for the page
// to be idle, after its first paint.

const MIN_INTERVAL_MS = 300;
type Want = { path: string | null; width: number; height: number };

const idle = (task: () => void) => {
  const w = window as Window & { requestIdleCallback?: (cb: () => void, o?: { timeout: number }) => number };
  if (w.requestIdleCallback) w.requestIdleCallback(task, { timeout: 1000 });
  else setTimeout(task, 0);
};
const nextSlice = (task: () => void) => setTimeout(task, 0);

// The picture's pixels, first brought by the browser's own decoder (off the page's thread) to at
// most twice the wanted size: the Lanczos pass then has a few times less work, and the page never
// holds the full picture's pixels. A browser that ignores the size hint gives the full picture.
async function sourcePixels(path: string, width: number, height: number): Promise<ImageData | null> {
  try {
    const blob = await (await fetch(path)).blob();
    // Every built-in board picture has the same size, so the full picture is never decoded here.
    const hintWidth = Math.min(boardImageGeometry.width, width * 2);
    const hintHeight = Math.min(boardImageGeometry.height, height * 2);
    const bitmap = await createImageBitmap(blob, { resizeWidth: hintWidth, resizeHeight: hintHeight, resizeQuality: "high" });
    const canvas = document.createElement("canvas");
    canvas.width = bitmap.width;
    canvas.height = bitmap.height;
    const context = canvas.getContext("2d", { willReadFrequently: true });
    if (!context) return null;
    context.drawImage(bitmap, 0, 0);
    bitmap.close();
    return context.getImageData(0, 0, canvas.width, canvas.height);
  } catch {
    return null;
  }
}

export function useBoardBitmap(path: string | null, width: number, height: number): string | null {
  const [url, setUrl] = useState<string | null>(null);
  const want = useRef<Want>({ path, width, height });
  want.current = { path, width, height };
  const state = useRef({ running: false, last: null as Want | null, finishedAt: -Infinity, timer: 0, disposed: false });
  const source = useRef<{ path: string; pixels: ImageData } | null>(null);

  useEffect(() => {
    const s = state.current;
    s.disposed = false;
    const attempt = () => {
      const target = want.current;
      if (s.disposed || s.running) return;
      if (!target.path) {
        setUrl(null);
        return;
      }
      if (target.width <= 0 || target.height <= 0) return;
      const last = s.last;
      if (last && last.path === target.path && last.width === target.width && last.height === target.height) return;
      const wait = s.finishedAt + MIN_INTERVAL_MS - performance.now();
      if (wait > 0) {
        clearTimeout(s.timer);
        s.timer = window.setTimeout(attempt, wait);
        return;
      }
      s.running = true;
      // The picture as a PNG of the wanted size, made on the page's own thread.
      const resizedHere = async (): Promise<Blob | null | "cancelled"> => {
        // A kept source serves while it is at least twice the wanted width (or the whole picture).
        const fits = (pixels: ImageData) => pixels.width >= Math.min(boardImageGeometry.width, target.width * 2);
        if (source.current?.path !== target.path || !fits(source.current.pixels)) {
          const pixels = await sourcePixels(target.path!, target.width, target.height);
          if (!pixels) return null;
          source.current = { path: target.path!, pixels };
        }
        const result = await runInSlices(
          resampleSteps(source.current.pixels, target.width, target.height),
          nextSlice,
          () => performance.now(),
          () => s.disposed,
        );
        if (!result) return "cancelled";
        const canvas = document.createElement("canvas");
        canvas.width = result.width;
        canvas.height = result.height;
        canvas.getContext("2d")?.putImageData(new ImageData(result.data as Uint8ClampedArray<ArrayBuffer>, result.width, result.height), 0, 0);
        return new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, "image/png"));
      };
      void (async () => {
        try {
          const { width: fullWidth, height: fullHeight } = boardImageGeometry;
          const size = { width: target.width, height: target.height, fullWidth, fullHeight };
          const made = await resizeOffThread(new URL(target.path!, document.baseURI).href, size);
          const blob = made ?? (await resizedHere());
          if (blob === "cancelled") return;
          // A picture that cannot be loaded ends here, silently, and is not tried again at this size.
          if (!blob) {
            s.last = target;
            return;
          }
          if (s.disposed) return;
          const next = URL.createObjectURL(blob);
          setUrl((previous) => {
            if (previous) URL.revokeObjectURL(previous);
            return next;
          });
          s.last = target;
          s.finishedAt = performance.now();
        } catch (error) {
          log.error(`Failed to resize image: ${errorText(error)}`);
          s.last = target;
        } finally {
          s.running = false;
        }
        // The wanted picture or size may have changed meanwhile.
        attempt();
      })();
    };
    if (s.last === null && !s.running) idle(attempt);
    else attempt();
  }, [path, width, height]);

  useEffect(
    () => () => {
      state.current.disposed = true;
      clearTimeout(state.current.timer);
    },
    [],
  );
  return url;
}
