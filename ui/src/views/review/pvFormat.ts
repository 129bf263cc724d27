import type { DisplayPv, GameEnd, GameEndReason, NodeDisplayPvs, TerminalResult } from "../../generated/commands";
import { evaluationLabel, terminalLabel } from "../../board/evaluation";
import type { EvaluationThresholds } from "../../store/selectors";
import { evaluationText, gameEndReasonNames, gameWonText, pliesText } from "../../messages/evaluationText";
import { gameText, minutesText, secondsText } from "../../messages/gameText";

// The texts of the candidate table: counts, seconds, the rows with their evaluation labels, the
// lines aligned token by token, and the game-end wording the engine panels share.

export interface PvRow {
  rank: number;
  rankLabel?: string;
  move: string;
  score: string;
  continuation: string;
  terminal: TerminalResult | null;
  isPonder: boolean;
}

export interface SearchStatus {
  depth: string;
  nps: string;
  nodes: string;
  time: string;
}

const usable = (value: number | null | undefined): value is number =>
  value !== null && value !== undefined && Number.isFinite(value) && value >= 0;

export function formatCount(value: number | null | undefined): string {
  if (!usable(value)) return "-";
  if (value >= 1e9) return `${(value / 1e9).toFixed(1)}G`;
  if (value >= 1e6) return `${(value / 1e6).toFixed(1)}M`;
  if (value >= 1000) return `${Math.round(value / 1000)}k`;
  return `${Math.floor(value)}`;
}

export function formatSeconds(ms: number | null | undefined): string {
  return usable(ms) ? `${(ms / 1000).toFixed(1)}s` : "-";
}

export function searchStatus(info: { depth?: number | null; nps?: number | null; nodes?: number | null } | null | undefined, timeMs: number | null | undefined): SearchStatus {
  const nps = info?.nps;
  return {
    depth: `${info?.depth ?? 0}`,
    nps: nps ? formatCount(nps) : "-",
    nodes: formatCount(info?.nodes),
    time: formatSeconds(timeMs),
  };
}

export function toPvRows(lines: readonly DisplayPv[] | null | undefined, thresholds: EvaluationThresholds): PvRow[] {
  return (lines ?? []).map((line, index) => {
    const [first, ...rest] = line.move_texts ?? [];
    const terminal = line.terminal ?? null;
    return {
      rank: index + 1,
      move: first ? first : "-",
      score: terminal ? terminalLabel(terminal) : evaluationLabel(line.score, thresholds),
      continuation: rest.join(" "),
      terminal,
      isPonder: false,
    };
  });
}

// A stored game shows each side's best line, marked with its side and whether it was pondered.
export function storedRows(stored: NodeDisplayPvs | null | undefined, thresholds: EvaluationThresholds): PvRow[] {
  if (!stored) return [];
  if ("Review" in stored) return toPvRows(stored.Review.display_pvs, thresholds);
  const rows: PvRow[] = [];
  for (const [side, label] of [[stored.Game.black, "☗"], [stored.Game.white, "☖"]] as const) {
    const first = side?.display_pvs?.[0];
    if (!side || !first) continue;
    const [row] = toPvRows([first], thresholds);
    rows.push({ ...row!, rank: rows.length + 1, rankLabel: label, isPonder: side.is_ponder });
  }
  return rows;
}

// Each token position is as wide as its widest token over all rows, so the moves of different
// lines stand under one another; U+3000 is as wide as the full-width move characters.
export function alignLines(rows: readonly { move: string; continuation: string }[]): string[] {
  const tokens = rows.map((row) => [row.move, ...row.continuation.split(" ").filter((t) => t !== "")]);
  const widths: number[] = [];
  for (const line of tokens) line.forEach((token, i) => (widths[i] = Math.max(widths[i] ?? 0, [...token].length)));
  return tokens.map((line) => line.map((token, i) => token + "\u3000".repeat(widths[i]! - [...token].length)).join(" "));
}

export const plainLine = (row: { move: string; continuation: string }) =>
  [row.move, row.continuation].filter((part) => part !== "").join(" ");

export const gameEndReasonText = (reason: GameEndReason | string): string =>
  Object.hasOwn(gameEndReasonNames, reason) ? gameEndReasonNames[reason as GameEndReason] : "";

export function gameResultText(end: GameEnd): string {
  if (end.reason === "Aborted" || end.reason === "EngineFailed") return "";
  if (end.result === "Draw") return evaluationText.draw;
  return gameWonText(end.result.Win);
}

export const DEFAULT_MULTI_PV = 3;
export const DEFAULT_THINK_TIME_MS = 30_000;

export const thinkTimeOptions: readonly { value: number; label: string }[] = [
  { value: 0, label: gameText.unlimited },
  { value: 10_000, label: secondsText(10) },
  { value: 15_000, label: secondsText(15) },
  { value: 30_000, label: secondsText(30) },
  { value: 60_000, label: minutesText(1) },
  { value: 120_000, label: minutesText(2) },
  { value: 180_000, label: minutesText(3) },
  { value: 300_000, label: minutesText(5) },
];

export const candidateOptions: readonly { value: number; label: string }[] = Array.from({ length: 10 }, (_, i) => ({
  value: i + 1,
  label: pliesText(i + 1),
}));
