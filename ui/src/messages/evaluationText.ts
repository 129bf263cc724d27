import type { Color, GameEndReason } from "../generated/commands";
import { commonText } from "./commonText";

// The words of evaluations, search figures and game ends, shared by the board's strip, the
// candidate tables, the graph and the game's end.

const sideName = (color: Color) => (color === "Black" ? commonText.black : commonText.white);

export const evaluationText = {
  even: "互角",
  mate: "詰み",
  resign: "投了",
  declaration: "宣言",
  draw: "引き分け",
} as const;

export const winsText = (color: Color) => `${sideName(color)}勝ち`;
export const advantageText = (color: Color) => `${sideName(color)}有利`;
export const superiorityText = (color: Color) => `${sideName(color)}優勢`;
export const winningText = (color: Color) => `${sideName(color)}勝勢`;
// A mate in `plies`; null when only its side is known.
export const mateText = (plies: number | null) => `${evaluationText.mate} ${plies === null ? "?" : plies}手`;
export const gameWonText = (color: Color) => `${sideName(color)}の勝ち`;
export const pliesText = (plies: number) => `${plies}手`;

export const searchStatusText = (s: { depth: string; nps: string; nodes: string; time: string }) =>
  `深さ:${s.depth} nps:${s.nps} ノード数:${s.nodes} 思考時間:${s.time}`;

export const gameEndReasonNames: Readonly<Record<GameEndReason, string>> = {
  Resign: "投了",
  TimeUp: "時間切れ",
  IllegalMove: "反則負け",
  Checkmate: "詰み",
  DeclarationWin: "入玉宣言",
  Sennichite: "千日手",
  Jishogi: "持将棋",
  DrawByAgreement: "合意",
  OuteSennichite: "連続王手の千日手",
  ForfeitWin: "不戦勝",
  Aborted: "中断",
  EngineFailed: "エンジンエラー",
};
