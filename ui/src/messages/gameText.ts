// The texts of the game: its dialog, its panel with the clocks and the thinking, and its end.
export const gameText = {
  // The panel.
  panel: "対局",
  takeBack: "待った",
  instantMove: "即指し",
  resign: "投了",
  abort: "中断",
  declareWin: "入玉宣言",
  canDeclare: "宣言可",
  cannotDeclare: "宣言不可",
  kingInEnemyTerritory: " 玉が敵陣内",
  notInCheck: " 王手ではない",
  unlimited: "無制限",
  byoyomi: "秒読み",
  margin: "猶予",
  hideEvaluation: "評価値を隠す",
  showEvaluation: "評価値を表示",
  engineStarting: "エンジン起動中...",
  starting: "起動中...",
  playing: "対局中",
  resignQuestion: "投了しますか？",
  resignDescription: "投了すると対局は終了します。",
  resignConfirm: "投了する",
  abortQuestion: "対局を中断しますか？",
  abortDescription: "中断すると対局は終了します。",
  abortConfirm: "中断する",
  timeUpMarginNote: "持ち時間と秒読みを使い切った後、1秒の猶予が過ぎると時間切れの負けになります",
  hiddenEvaluation: "評価値は非表示です\nツールバーの目のアイコンで切り替えられます",
  noEngineThinking: "エンジンの思考はありません",
  yourTurn: "あなたの手番です",
  // The dialog.
  human: "人間",
  engine: "エンジン",
  choose: "選択",
  startGameAction: "対局を開始する",
  dialogDescription: "対局設定を行います",
  noEngineRegistered: "エンジンが登録されていません。設定から追加してください。",
  engineThinking: "エンジンの思考",
  ponder: "先読み (Ponder)",
  ponderHelp: "相手の手番中もエンジンが思考を進めます",
  startPosition: "開始局面",
  handicapKind: "駒落ちの種類",
  mainTime: "持ち時間",
  initialMainTime: "初期持ち時間",
  timeRule: "時間ルール",
  increment: "加算",
  impasseRule: "入玉ルール",
  startGame: "対局開始",
  oneHour: "1時間",
  suddenDeath: "切れ負け",
  fischer: "フィッシャー（着手ごとに加算）",
  evenStart: "平手初期局面",
  currentPosition: "現在の局面",
  handicap: "駒落ち",
  points24: "24点法",
  points27: "27点法",
  noKings: "先手と後手の玉がありません。",
  noBlackKing: "先手の玉がありません。",
  noWhiteKing: "後手の玉がありません。",
  // The end.
  ended: "対局終了",
  close: "終了",
} as const;

export const sideCanDeclare = (side: string, can: boolean) => `${side}: ${can ? gameText.canDeclare : gameText.cannotDeclare}`;
export const enemyTerritoryPieces = (count: number, required: number) => ` 敵陣の駒: ${count}枚 (${required}枚以上)`;
export const impassePoints = (points: number, required: number) => ` 点数: ${points}点 (${required}点以上)`;
export const moveNumberText = (number: number | string) => `${number}手目`;
export const sideEngineLabel = (side: string) => `${side}のエンジン`;
export const sideMainTimeLabel = (side: string) => `${side}の持ち時間`;
export const minutesText = (minutes: number) => `${minutes}分`;
export const secondsText = (seconds: number) => `${seconds}秒`;
export const gameEndedText = (result: string, reason: string) => `終局 ${result} ${reason}`;
export const endReasonLine = (reason: string) => `終局理由: ${reason}`;
