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

export interface StepperDeps {
  moveList(): { current_index?: number | null; items: { node_id: string }[] } | null | undefined;
  // Clears the board's recent-move mark: a step must never sound like a move made on the board.
  beforeStep(): void;
  navigate(nodeId: string): void;
  now(): number;
}

// One step through the record from the effective index; the row stepped to is remembered until a
// move list arrives that has caught up with it.
export function createRecordStepper(deps: StepperDeps) {
  let optimistic: OptimisticIndex | null = null;
  return {
    // The row stepped to, or null when there was nothing to step to.
    step(direction: 1 | -1): number | null {
      const list = deps.moveList();
      if (!list) return null;
      const now = deps.now();
      const from = effectiveIndex(optimistic, list.current_index, list.items.length, now);
      const target = stepTarget(from, direction, list.items.length);
      if (target === null) return null;
      deps.beforeStep();
      optimistic = { index: target, at: now };
      deps.navigate(list.items[target].node_id);
      return target;
    },
    moveListArrived(currentIndex: number | null | undefined): void {
      if (optimistic && currentIndex === optimistic.index) optimistic = null;
    },
  };
}
