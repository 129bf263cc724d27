import { useEffect, useState } from "react";

// The board's pictures are many megapixels to decode. They wait until the page has loaded, drawn its
// first frame and the start-up has had a moment to settle (its toasts, its first answers), and then
// for an idle moment, so that they never hold up the window's first paint or its start-up notices.
const SETTLE_MS = 1200;

export function useArtReady(): boolean {
  const [ready, setReady] = useState(false);
  useEffect(() => {
    let cancelled = false;
    let timer = 0;
    const w = window as Window & { requestIdleCallback?: (cb: () => void, o?: { timeout: number }) => number };
    const whenIdle = () => {
      if (cancelled) return;
      if (w.requestIdleCallback) w.requestIdleCallback(() => !cancelled && setReady(true), { timeout: 1000 });
      else setReady(true);
    };
    const afterLoad = () => {
      timer = window.setTimeout(whenIdle, SETTLE_MS);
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
