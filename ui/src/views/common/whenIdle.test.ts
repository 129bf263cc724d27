// @vitest-environment happy-dom
import { afterEach, describe, expect, it, vi } from "vitest";
import { whenIdle } from "./whenIdle";

afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe("whenIdle", () => {
  it("waits for the browser's idle callback, with the deadline, and can be cancelled", () => {
    const asked: { run: () => void; timeout?: number }[] = [];
    const cancelled: number[] = [];
    vi.stubGlobal("requestIdleCallback", (run: () => void, options?: IdleRequestOptions) => asked.push({ run, timeout: options?.timeout }));
    vi.stubGlobal("cancelIdleCallback", (handle: number) => cancelled.push(handle));
    const work = vi.fn();
    const cancel = whenIdle(work, { timeoutMs: 2000, withoutIdleMs: 300 });
    expect(work).not.toHaveBeenCalled();
    expect(asked.map((a) => a.timeout)).toEqual([2000]);
    asked[0].run();
    expect(work).toHaveBeenCalledTimes(1);
    cancel();
    expect(cancelled).toEqual([1]);
  });

  it.each([
    { withoutIdleMs: 300, atOnce: false },
    { withoutIdleMs: 0, atOnce: false },
    { withoutIdleMs: undefined, atOnce: true },
  ])("without idle callbacks runs after $withoutIdleMs ms (undefined: at once)", ({ withoutIdleMs, atOnce }) => {
    vi.useFakeTimers();
    vi.stubGlobal("requestIdleCallback", undefined);
    const work = vi.fn();
    whenIdle(work, { timeoutMs: 1000, withoutIdleMs });
    expect(work).toHaveBeenCalledTimes(atOnce ? 1 : 0);
    if (withoutIdleMs) {
      vi.advanceTimersByTime(withoutIdleMs - 1);
      expect(work).not.toHaveBeenCalled();
    }
    vi.advanceTimersByTime(1);
    expect(work).toHaveBeenCalledTimes(1);
  });

  it("cancels the fallback's wait", () => {
    vi.useFakeTimers();
    vi.stubGlobal("requestIdleCallback", undefined);
    const work = vi.fn();
    whenIdle(work, { timeoutMs: 1000, withoutIdleMs: 300 })();
    vi.advanceTimersByTime(1000);
    expect(work).not.toHaveBeenCalled();
  });
});
