import { useEffect, useRef, useState } from "react";
import { log, errorText } from "../../log";
import { resampleSteps, runInSlices } from "../../board/resample";
import { boardImageGeometry } from "../../board/geometry";
import { resizeOffThread } from "../../board/resizeOffThread";
import { decodedPixels, pixelsServe, pngOf, type PictureSize } from "../../board/picturePixels";
import type { Pixels } from "../../board/resample";
import { whenIdle } from "../common/whenIdle";

// The board picture resampled to the grid's device-pixel size, in a worker (or, where the browser
// has none for it, in slices between frames) so the page stays responsive, at most once per 300 ms,
// one at a time; the older bitmap stays until a newer one is ready. The first run waits for the page
// to be idle, after its first paint.

const MIN_INTERVAL_MS = 300;
type Want = { path: string | null; width: number; height: number };

const nextSlice = (task: () => void) => setTimeout(task, 0);

const documentCanvas = (width: number, height: number) => Object.assign(document.createElement("canvas"), { width, height });

export function useBoardBitmap(path: string | null, width: number, height: number): string | null {
  const [url, setUrl] = useState<string | null>(null);
  const want = useRef<Want>({ path, width, height });
  want.current = { path, width, height };
  const state = useRef({ running: false, last: null as Want | null, finishedAt: -Infinity, timer: 0, disposed: false });
  const source = useRef<{ path: string; pixels: Pixels } | null>(null);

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
      const { width: fullWidth, height: fullHeight } = boardImageGeometry;
      const size: PictureSize = { width: target.width, height: target.height, fullWidth, fullHeight };
      // The picture as a PNG of the wanted size, made on the page's own thread.
      const resizedHere = async (): Promise<Blob | null | "cancelled"> => {
        if (source.current?.path !== target.path || !pixelsServe(source.current.pixels, size)) {
          const pixels = await decodedPixels(target.path!, size, documentCanvas).catch(() => null);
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
        return pngOf(result, documentCanvas);
      };
      void (async () => {
        try {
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
    if (s.last === null && !s.running) whenIdle(attempt, { timeoutMs: 1000, withoutIdleMs: 0 });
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
