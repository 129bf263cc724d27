// The questions asked before leaving a game, an analysis, a review or the start-position edit.
export const sessionText = {
  abortGameQuestion: "対局を中断しますか？",
  abortGameDescription: "対局中のゲームは中断されます。",
  abortConfirm: "中断する",
  stopAnalysisQuestion: "解析を中断しますか？",
  stopAnalysisDescription: "解析を中断します。ここまでの解析結果は保持されます。",
  stopReviewQuestion: "検討を停止しますか？",
  stopReviewDescription: "実行中のエンジン検討が停止されます。",
  stopReviewConfirm: "停止する",
  finishEditQuestion: "局面編集を終了しますか？",
  discardAndLeave: "破棄して終了",
  confirmAndLeave: "確定して終了",
  finishEditDescription: "編集中の局面を確定するか、変更を破棄して戻ります。",
} as const;
