// Stepping through the record with the arrow keys and the wheel. Snapshots lag behind fast key
// repeats, so the row last stepped to is remembered for a while and used as the starting point.

export const WHEEL_STEP_MS = 150;
export const OPTIMISTIC_INDEX_MS = 1000;

export interface OptimisticIndex {
  index: number;
  at: number;
}

export function effectiveIndex(
  optimistic: OptimisticIndex | null,
  currentIndex: number | null | undefined,
  rowCount: number,
  now: number,
): number {
  if (optimistic && now - optimistic.at < OPTIMISTIC_INDEX_MS && optimistic.index < rowCount) return optimistic.index;
  return currentIndex ?? 0;
}

// The row to step to, or null at either end.
export function stepTarget(index: number, direction: 1 | -1, rowCount: number): number | null {
  const next = index + direction;
  return next >= 0 && next < rowCount ? next : null;
}

export function wheelStepAllowed(lastWheelStep: number | null, now: number): boolean {
  return lastWheelStep === null || now - lastWheelStep >= WHEEL_STEP_MS;
}

export function keyDirection(key: string): 1 | -1 | null {
  if (key === "ArrowRight" || key === "ArrowDown") return 1;
  if (key === "ArrowLeft" || key === "ArrowUp") return -1;
  return null;
}

export function wheelDirection(deltaY: number): 1 | -1 | null {
  if (deltaY > 0) return 1;
  if (deltaY < 0) return -1;
  return null;
}
