// The texts of the start-position edit panel and its reset question.
export const startPositionText = {
  title: "初期局面編集",
  hint: "左クリック: 駒選択・移動 / 右クリック: 駒回転",
  cancelTooltip: "編集を取り消して戻る",
  finish: "確定",
  finishTooltip: "開始局面を確定",
  mendFirst: "エラーを解消してください",
  turn: "手番",
  gyokuSide: "玉将を使う側",
  reset: "配置をリセット",
  resetQuestion: "配置を変更しますか？",
  apply: "適用",
  empty: "駒なし",
  tsume: "詰将棋",
} as const;

export const resetDescription = (label: string) => `現在の盤面を破棄して「${label}」の初期配置に変更します。`;
