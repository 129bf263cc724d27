import type { Color, EngineThinkingState, GameEnd, GameSessionSnapshot, StartingPosition } from "../../generated/commands";
import type { EvaluationThresholds } from "../../store/selectors";
import { gameEndReasonText, gameResultText, searchStatus, toPvRows, type PvRow, type SearchStatus } from "../review/pvFormat";
import { sideNamesFor, type SideNames } from "../../messages/commonText";
import { gameEndedText, gameText } from "../../messages/gameText";

// What the game panel decides without drawing anything: the clock texts, the status line, which
// controls may be pressed, and the engines' rows for the candidate table.

const pad2 = (value: number) => String(value).padStart(2, "0");

// The backend declares a side out of time one second after its main time and byoyomi are gone, so
// that a move already on its way (an engine's through its pipe, a player's click) still counts. The
// clock shows that second as the margin, and the game dialog says it.
export const TIME_UP_MARGIN_MS = 1000;

// Whole minutes, then the whole seconds of the minute under way.
export function formatClock(ms: number): string {
  const v = Math.max(0, Number.isFinite(ms) ? ms : 0);
  return `${pad2(Math.floor(v / 60_000))}:${pad2(Math.floor((v % 60_000) / 1000))}`;
}

// The shown value holds main time plus byoyomi; while main time is left the backend reports the
// full byoyomi beside it, so the main time left is what lies above it.
// A shown value below zero is the margin's time running (see TIME_UP_MARGIN_MS): the clock reads
// 00:00 with the margin marked.
export function splitClock(shownMs: number, byoyomiMs: number | null | undefined): { ms: number; inByoyomi: boolean; inMargin: boolean } {
  if (shownMs < 0) return { ms: 0, inByoyomi: false, inMargin: true };
  const b = byoyomiMs ?? 0;
  if (b <= 0) return { ms: shownMs, inByoyomi: false, inMargin: false };
  if (shownMs <= b) return { ms: shownMs, inByoyomi: true, inMargin: false };
  return { ms: shownMs - b, inByoyomi: false, inMargin: false };
}

export const turnOf = (game: GameSessionSnapshot): Color | null => ("Playing" in game.state ? game.state.Playing.current_turn : null);
export const isStarting = (game: GameSessionSnapshot) => "Starting" in game.state;

export function endText(end: GameEnd): string {
  return gameEndedText(gameResultText(end), gameEndReasonText(end.reason)).replace(/\s+/g, " ").trim();
}

export function statusLine(game: GameSessionSnapshot, recordedEnd: GameEnd | null): string {
  if (isStarting(game)) return gameText.starting;
  const end = recordedEnd ?? game.game_end;
  return end ? endText(end) : gameText.playing;
}

export function sideLabelsOf(start: StartingPosition): SideNames {
  return sideNamesFor(typeof start === "object" && "Handicap" in start && start.Handicap !== "Hirate");
}

export interface GameControls {
  takeBack: boolean;
  declare: boolean;
  instantMove: boolean;
  resign: boolean;
  abort: boolean;
  evalToggle: boolean;
  // Shown only when a side is an engine.
  hasEngine: boolean;
  bothEngines: boolean;
  enginesTurn: boolean;
}

export function gameControls(game: GameSessionSnapshot): GameControls {
  const turn = turnOf(game);
  const starting = isStarting(game);
  const ended = game.game_end !== null;
  const engine = { Black: game.config.players.black === "Engine", White: game.config.players.white === "Engine" };
  const enginesTurn = turn !== null && engine[turn];
  const humanMayAct = !starting && !ended && turn !== null && !enginesTurn;
  return {
    takeBack: !starting && !ended && !enginesTurn && game.moves_played >= 2,
    declare: humanMayAct,
    instantMove: !starting && !ended && enginesTurn,
    resign: humanMayAct,
    abort: !ended,
    evalToggle: !starting,
    hasEngine: engine.Black || engine.White,
    bothEngines: engine.Black && engine.White,
    enginesTurn,
  };
}

// The number of the move about to be played.
export function moveNumber(currentPly: number | null | undefined, movesPlayed: number): number {
  return currentPly ?? movesPlayed + 1;
}

function sideRow(thinking: EngineThinkingState | null, label: string, thresholds: EvaluationThresholds): PvRow | null {
  const [first] = thinking ? toPvRows(thinking.display_pvs.slice(0, 1), thresholds) : [];
  return first ? { ...first, rankLabel: label, isPonder: thinking!.is_ponder } : null;
}

export function thinkingStatus(thinking: EngineThinkingState | null): SearchStatus | null {
  return thinking?.is_active ? searchStatus(thinking.current_info, thinking.current_info?.time) : null;
}

// Each engine side's best line, black's first; a human side has none.
export function thinkingRows(game: GameSessionSnapshot, thresholds: EvaluationThresholds): PvRow[] {
  const rows: PvRow[] = [];
  const sides = [
    [game.config.players.black, game.black_engine_thinking, "☗"],
    [game.config.players.white, game.white_engine_thinking, "☖"],
  ] as const;
  for (const [player, thinking, label] of sides) {
    if (player !== "Engine") continue;
    const row = sideRow(thinking, label, thresholds);
    if (row) rows.push({ ...row, rank: rows.length + 1 });
  }
  return rows;
}

export interface ThinkingTable {
  rows: PvRow[];
  isAnalyzing: boolean;
  status: SearchStatus | null;
  emptyMessage: string | undefined;
}

export function thinkingTable(game: GameSessionSnapshot, evalVisible: boolean, thresholds: EvaluationThresholds): ThinkingTable {
  const controls = gameControls(game);
  const black = game.black_engine_thinking;
  const white = game.white_engine_thinking;
  const active = Boolean(black?.is_active || white?.is_active);
  let emptyMessage: string | undefined;
  if (!controls.hasEngine) emptyMessage = gameText.noEngineThinking;
  else if (!evalVisible) emptyMessage = gameText.hiddenEvaluation;
  else if ("Playing" in game.state && !controls.enginesTurn) emptyMessage = gameText.yourTurn;
  return {
    rows: evalVisible ? thinkingRows(game, thresholds) : [],
    isAnalyzing: active && evalVisible,
    status: evalVisible ? (black?.is_active ? thinkingStatus(black) : thinkingStatus(white)) : null,
    emptyMessage,
  };
}

export type CardPlacement = { position: "fixed"; top?: number; bottom?: number; right: number; maxHeight: number; overflowY: "auto" };

// The declaration card is drawn over the whole page, beside its button: on the side with more room, and never
// taller than that room, so that the panel's edge and the window's bottom cut none of its lines.
export function cardPlacement(
  anchor: Pick<DOMRect, "top" | "bottom" | "right">,
  viewportHeight: number,
  viewportWidth: number,
): CardPlacement {
  const gap = 6;
  const margin = 8;
  const below = viewportHeight - anchor.bottom - gap - margin;
  const above = anchor.top - gap - margin;
  const right = Math.max(margin, viewportWidth - anchor.right);
  return below >= 260 || below >= above
    ? { position: "fixed", top: anchor.bottom + gap, right, maxHeight: below, overflowY: "auto" }
    : { position: "fixed", bottom: viewportHeight - anchor.top + gap, right, maxHeight: above, overflowY: "auto" };
}
