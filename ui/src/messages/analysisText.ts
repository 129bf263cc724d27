// The texts of the record analysis: its dialog, its progress panel and its stop confirmation.
export const analysisText = {
  title: "棋譜解析",
  start: "解析開始",
  description: "指し手リストに表示中の手順を自動で解析し、各局面にエンジン評価を保存します。",
  engine: "エンジン",
  chooseEngine: "エンジンを選択",
  noProfile: "プロファイルなし",
  noProfiles: "エンジンプロファイルがありません。設定から追加してください。",
  thinkTime: "思考時間",
  candidates: "候補手",
  range: "範囲",
  startPly: "開始手数",
  endPly: "終了手数",
  toTheEnd: "最後まで",
  // The panel.
  panel: "解析",
  progress: "解析の進み具合",
  stop: "中断",
  stopTitle: "解析の中断",
  back: "戻る",
  stopConfirm: "中断する",
  stopQuestion: "解析を中断しますか？ここまでの解析結果は保持されます。",
  preparing: "準備中...",
  engineStarting: "エンジン起動中...",
  stopping: "終了中...",
  completed: "完了",
  running: "解析中",
  working: "解析中...",
  last: "最後",
} as const;

export const analysisErrorText = (error: string) => `エラー: ${error}`;
export const secondsPerMoveText = (seconds: number) => `${seconds}秒/手`;
export const candidateCountText = (count: number) => `候補${count}手`;
export const plyRangeText = (start: number, end: number | string) => `${start}〜${end}手`;
