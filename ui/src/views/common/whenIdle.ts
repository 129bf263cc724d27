// Runs `work` once the page is idle, at the latest after `timeoutMs`. A browser without idle
// callbacks (the desktop window's engine may lack them) runs it after `withoutIdleMs`, or at once
// where none is given. Answers a function that cancels it.
export function whenIdle(work: () => void, { timeoutMs, withoutIdleMs }: { timeoutMs: number; withoutIdleMs?: number }): () => void {
  if (typeof window.requestIdleCallback === "function") {
    const handle = window.requestIdleCallback(() => work(), { timeout: timeoutMs });
    return () => window.cancelIdleCallback(handle);
  }
  if (withoutIdleMs === undefined) {
    work();
    return () => undefined;
  }
  const handle = setTimeout(work, withoutIdleMs);
  return () => clearTimeout(handle);
}
