// Moving through the record with the keys and the wheel: the arrows and the wheel one move,
// PageUp / PageDown ten, Home / End to the start and the last move of the line shown. Snapshots lag
// behind fast key repeats, so the row last moved to is remembered for a while and used as the
// starting point.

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

export type RecordMove = { by: number } | { to: "start" | "end" };

export const PAGE_MOVES = 10;

// The row to move to, short of the ends, or null when that is the row already shown.
export function moveTarget(index: number, move: RecordMove, rowCount: number): number | null {
  if (rowCount === 0) return null;
  const wanted = "by" in move ? index + move.by : move.to === "start" ? 0 : rowCount - 1;
  const next = Math.min(Math.max(wanted, 0), rowCount - 1);
  return next === index ? null : next;
}

export function wheelStepAllowed(lastWheelStep: number | null, now: number): boolean {
  return lastWheelStep === null || now - lastWheelStep >= WHEEL_STEP_MS;
}

const keyMoves: Record<string, RecordMove> = {
  ArrowRight: { by: 1 },
  ArrowDown: { by: 1 },
  ArrowLeft: { by: -1 },
  ArrowUp: { by: -1 },
  PageDown: { by: PAGE_MOVES },
  PageUp: { by: -PAGE_MOVES },
  Home: { to: "start" },
  End: { to: "end" },
};

export function keyMove(key: string): RecordMove | null {
  return keyMoves[key] ?? null;
}

export function wheelMove(deltaY: number): RecordMove | null {
  if (deltaY > 0) return { by: 1 };
  if (deltaY < 0) return { by: -1 };
  return null;
}

export interface StepperDeps {
  moveList(): { current_index?: number | null; items: { node_id: string }[] } | null | undefined;
  // Clears the board's recent-move mark: a step must never sound like a move made on the board.
  beforeStep(): void;
  navigate(nodeId: string): void;
  now(): number;
}

// One move through the record from the effective index; the row moved to is remembered until a
// move list arrives that has caught up with it.
export function createRecordStepper(deps: StepperDeps) {
  let optimistic: OptimisticIndex | null = null;
  return {
    // The row moved to, or null when there was nowhere to go.
    move(move: RecordMove): number | null {
      const list = deps.moveList();
      if (!list) return null;
      const now = deps.now();
      const from = effectiveIndex(optimistic, list.current_index, list.items.length, now);
      const target = moveTarget(from, move, list.items.length);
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
