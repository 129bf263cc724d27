import { useEffect, useState } from "react";
import { backgroundUrl } from "../../board/images";
import { whenIdle } from "../common/whenIdle";

// The board's pictures are many megapixels to decode. They wait until the page has loaded, drawn its
// first frame and the start-up has had a moment to settle (its toasts, its first answers), and then
// for an idle moment, so that they never hold up the window's first paint or its start-up notices.
const SETTLE_MS = 1200;

// The background is a 17-megapixel JPEG: drawn as a CSS background before it was decoded, its decode
// (about 180 ms) held the frame that first showed it, and the page's thread with it. `decode()`
// decodes it off that thread first; a browser that cannot (or a picture that fails) goes on as before.
function backgroundDecoded(): Promise<void> {
  if (typeof Image !== "function") return Promise.resolve();
  const image = new Image();
  image.src = backgroundUrl;
  return typeof image.decode === "function" ? image.decode().catch(() => undefined) : Promise.resolve();
}

export function useArtReady(): boolean {
  const [ready, setReady] = useState(false);
  useEffect(() => {
    let cancelled = false;
    let timer = 0;
    const ready = () => void backgroundDecoded().then(() => !cancelled && setReady(true));
    const settled = () => {
      if (!cancelled) whenIdle(ready, { timeoutMs: 1000 });
    };
    const afterLoad = () => {
      timer = window.setTimeout(settled, SETTLE_MS);
    };
    if (document.readyState === "complete") afterLoad();
    else window.addEventListener("load", afterLoad, { once: true });
    return () => {
      cancelled = true;
      clearTimeout(timer);
      window.removeEventListener("load", afterLoad);
    };
  }, []);
  return ready;
}
