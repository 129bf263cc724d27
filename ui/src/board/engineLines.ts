import type {
  AnalysisSessionSnapshot,
  DisplayPv,
  EvalScore,
  GameSessionSnapshot,
  NodeDisplayPvs,
  ReviewState,
  TerminalResult,
} from "../generated/commands";
import { isReviewActive } from "../store/selectors";

// Which engine lines belong to the current position: the live ones of a running engine, else the
// analysis stored on the node. The arrows and the win-rate strip both read them.

export function isAnalyzing(review: ReviewState | null, analysis: AnalysisSessionSnapshot | null): boolean {
  if (isReviewActive(review)) return true;
  if (!analysis) return false;
  const phase = analysis.progress.phase;
  return phase !== "Completed" && phase !== "Stopping" && !(typeof phase === "object" && "Error" in phase);
}

export function liveLines(
  review: ReviewState | null,
  analysis: AnalysisSessionSnapshot | null,
  currentNodeId: string | null,
): DisplayPv[] | null {
  const phase = review?.phase;
  if (phase && typeof phase === "object" && "Thinking" in phase && review?.target_node_id === currentNodeId) {
    return phase.Thinking.display_pvs;
  }
  const progress = analysis?.progress;
  if (progress && progress.current_node_id === currentNodeId && progress.current_display_pvs.length > 0) {
    return progress.current_display_pvs;
  }
  return null;
}

// A stored game analysis gives at most two lines: Black's best, then White's.
export function storedLines(answer: NodeDisplayPvs | null | undefined): DisplayPv[] | null {
  if (!answer) return null;
  if ("Review" in answer) return answer.Review.display_pvs;
  const lines: DisplayPv[] = [];
  const black = answer.Game.black?.display_pvs[0];
  const white = answer.Game.white?.display_pvs[0];
  if (black) lines.push(black);
  if (white) lines.push(white);
  return lines;
}

// At most one change per interval: a change is taken at once when the interval has passed since the
// last one taken, otherwise the latest value is taken when it has; `reset` takes a value at once.
export type Timers = {
  now(): number;
  setTimeout(task: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
};
export function createThrottle<T>(intervalMs: number, timers: Timers, emit: (value: T) => void) {
  let lastTaken = -Infinity;
  let pending: { value: T } | null = null;
  let timer: unknown = null;
  const take = (value: T) => {
    lastTaken = timers.now();
    pending = null;
    emit(value);
  };
  const cancel = () => {
    if (timer !== null) timers.clearTimeout(timer);
    timer = null;
  };
  return {
    push(value: T) {
      const elapsed = timers.now() - lastTaken;
      if (elapsed >= intervalMs && timer === null) return take(value);
      pending = { value };
      if (timer === null) {
        timer = timers.setTimeout(() => {
          timer = null;
          if (pending) take(pending.value);
        }, intervalMs - elapsed);
      }
    },
    reset(value: T) {
      cancel();
      take(value);
    },
    cancel,
  };
}

export type DisplayedEvaluation = { score: EvalScore | null; terminal: TerminalResult | null };
export const noEvaluation: DisplayedEvaluation = { score: null, terminal: null };
const isEmpty = (e: DisplayedEvaluation) => !e.score && !e.terminal;

// An empty result keeps the last non-empty one on show for `holdMs`; a non-empty result is shown
// at once and ends the hold.
export function createHold(holdMs: number, timers: Timers, show: (value: DisplayedEvaluation) => void) {
  let timer: unknown = null;
  let shown: DisplayedEvaluation = noEvaluation;
  const display = (value: DisplayedEvaluation) => {
    shown = value;
    show(value);
  };
  return {
    push(value: DisplayedEvaluation) {
      if (!isEmpty(value)) {
        if (timer !== null) timers.clearTimeout(timer);
        timer = null;
        return display(value);
      }
      if (isEmpty(shown) || timer !== null) return;
      timer = timers.setTimeout(() => {
        timer = null;
        display(noEvaluation);
      }, holdMs);
    },
    // Shows the value at once, held or not: another record's evaluation never waits for the old one's.
    reset(value: DisplayedEvaluation) {
      if (timer !== null) timers.clearTimeout(timer);
      timer = null;
      display(value);
    },
    cancel() {
      if (timer !== null) timers.clearTimeout(timer);
      timer = null;
    },
  };
}

export function evaluationOfLines(lines: readonly DisplayPv[] | null): DisplayedEvaluation {
  const first = lines?.[0];
  if (!first) return noEvaluation;
  return { score: first.score ?? null, terminal: first.terminal ?? null };
}

// During a game the strip shows the thinking engine's first line, when evaluations are visible.
export function gameEvaluation(game: GameSessionSnapshot, visible: boolean): DisplayedEvaluation {
  const players = game.config.players;
  const blackEngine = players.black === "Engine";
  const whiteEngine = players.white === "Engine";
  if ((!blackEngine && !whiteEngine) || !visible || game.game_end) return noEvaluation;
  if ("Starting" in game.state) return noEvaluation;
  let thinking = null;
  if (blackEngine && whiteEngine) {
    thinking = game.state.Playing.current_turn === "Black" ? game.black_engine_thinking : game.white_engine_thinking;
  } else thinking = blackEngine ? game.black_engine_thinking : game.white_engine_thinking;
  const score = thinking?.display_pvs[0]?.score ?? null;
  return { score, terminal: null };
}
