import type { EvalScore, TerminalResult } from "../generated/commands";
import type { EvaluationThresholds } from "../store/selectors";
import { advantageText, evaluationText, mateText, pliesText, superiorityText, winningText, winsText } from "../messages/evaluationText";

// The evaluation texts and the win rate, shared by the win-rate strip, the candidate table and the
// evaluation graph. Values are from Black's side: positive favours Black.

export const MATE_VALUE = 10000;

export function isMateScore(score: EvalScore | null | undefined): boolean {
  return !!score && score[1].startsWith("Mate");
}

// Every comparison is "below": a value equal to a threshold belongs to the next band.
export function evaluationBand(value: number, mate: boolean, t: EvaluationThresholds): string {
  if (mate) return winsText(value >= 0 ? "Black" : "White");
  const a = Math.abs(value);
  if (a < t.even) return evaluationText.even;
  const side = value > 0 ? "Black" : "White";
  if (a < t.advantage) return advantageText(side);
  if (a < t.superior) return superiorityText(side);
  return winningText(side);
}

export function scoreText(value: number, mate: boolean, lengthKnown: boolean): string {
  if (mate) return mateText(lengthKnown ? Math.abs(value) : null);
  return value >= 0 ? `+${value}` : `${value}`;
}

export function evaluationLabel(score: EvalScore | null | undefined, t: EvaluationThresholds): string {
  if (!score) return "-";
  const [value, kind] = score;
  const mate = isMateScore(score);
  const bandValue = mate ? (value > 0 ? MATE_VALUE : -MATE_VALUE) : value;
  return `${evaluationBand(bandValue, mate, t)}(${scoreText(value, mate, kind !== "MateSignOnly")})`;
}

export function evaluationLabelFromParts(
  value: number | null | undefined,
  mate: boolean,
  mateLength: number | null | undefined,
  t: EvaluationThresholds,
): string {
  if (value === null || value === undefined) return "-";
  if (!mate) return `${evaluationBand(value, false, t)}(${scoreText(value, false, true)})`;
  const band = evaluationBand(value > 0 ? MATE_VALUE : -MATE_VALUE, true, t);
  const known = mateLength !== null && mateLength !== undefined;
  return `${band}(${mateText(known ? Math.abs(mateLength) : null)})`;
}

export function terminalLabel(t: TerminalResult): string {
  const winner = winsText(t.winner);
  const kind = t.kind === "Mate" ? evaluationText.mate : t.kind === "Resign" ? evaluationText.resign : evaluationText.declaration;
  return `${winner}(${t.plies > 0 ? `${kind} ${pliesText(t.plies)}` : kind})`;
}

export function scoreSortValue(score: EvalScore | null | undefined): number {
  if (!score) return 0;
  if (score[1].startsWith("Cp")) return score[0];
  if (score[1].startsWith("Mate")) return score[0] > 0 ? MATE_VALUE : -MATE_VALUE;
  return 0;
}

export const terminalScoreValue = (t: TerminalResult) => (t.winner === "Black" ? MATE_VALUE : -MATE_VALUE);

export function winRateOf(score: EvalScore | null | undefined, constant: number): number {
  if (!score) return 0.5;
  if (isMateScore(score)) return score[0] > 0 ? 1 : 0;
  return 1 / (1 + Math.exp(-score[0] / constant));
}

// The bar's two shares in whole percent; halves round up.
export function barShares(senteWinRate: number): { left: number; right: number } {
  const left = Math.min(100, Math.max(0, Math.floor(100 * senteWinRate + 0.5)));
  return { left, right: 100 - left };
}

// A share is written inside its part only when that part is wide enough for it.
export const shareLabelShown = (share: number) => share >= 15;
