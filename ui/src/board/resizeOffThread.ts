// The board picture resized in a worker (resizeWorker.ts), so that none of its work runs on the
// page's thread. Where the worker cannot make it (a browser with no canvas for workers, a worker
// that cannot start or cannot fetch the picture from the page's address) the page is told so
// (`undefined`) and resizes on its own thread, as before there was a worker.

import type { PictureSize } from "./picturePixels";
import type { ResizeAnswer, ResizeAsk } from "./resizeWorker";

type WorkerLike = {
  postMessage(message: ResizeAsk): void;
  addEventListener(type: "message", listener: (event: MessageEvent<ResizeAnswer>) => void): void;
  addEventListener(type: "error", listener: () => void): void;
};

export function resizer(start: () => WorkerLike | null) {
  let worker: WorkerLike | null | undefined;
  let failed = false;
  let nextId = 1;
  const waiting = new Map<number, (blob: Blob | undefined) => void>();
  const started = (): WorkerLike | null => {
    if (worker !== undefined) return worker;
    try {
      worker = start();
    } catch {
      worker = null;
    }
    worker?.addEventListener("message", ({ data }) => {
      waiting.get(data.id)?.(data.blob ?? undefined);
      waiting.delete(data.id);
    });
    // A worker that failed to load answers nothing: what it was asked goes to the page's thread.
    worker?.addEventListener("error", () => {
      failed = true;
      for (const done of waiting.values()) done(undefined);
      waiting.clear();
    });
    return worker;
  };
  // The picture at `url` as a PNG of the size asked, or undefined where the worker did not make it.
  return (url: string, size: PictureSize): Promise<Blob | undefined> => {
    const to = failed ? null : started();
    if (!to) return Promise.resolve(undefined);
    const id = nextId++;
    return new Promise((resolve) => {
      waiting.set(id, resolve);
      to.postMessage({ id, url, ...size });
    });
  };
}

export const resizeOffThread = resizer(() =>
  typeof Worker === "function" && typeof OffscreenCanvas === "function"
    ? new Worker(new URL("./resizeWorker.ts", import.meta.url), { type: "module" })
    : null,
);
