// The texts of the record's panels: the side panel's tabs, the move list, the tree diagram, the
// evaluation graph, the comment editor and the game information dialog.
export const kifuText = {
  record: "棋譜",
  explorer: "エクスプローラー",
  diagram: "ダイアグラム",
  graph: "グラフ",
  openRecord: "棋譜を開いてください",
  remove: "削除",
  removeTitle: "削除の確認",
  // The move list.
  startPosition: "開始局面",
  unknown: "不明",
  branch: "変化",
  closeBranches: "変化を閉じる",
  openBranches: "変化を開く",
  // The tree diagram: its start card and its buttons.
  treeStart: "開始",
  zoomIn: "拡大",
  zoomOut: "縮小",
  fitAll: "全体表示",
  toHorizontal: "横レイアウトに切替",
  toVertical: "縦レイアウトに切替",
  hasComment: "コメントあり",
  // The evaluation graph.
  emptyGraph: "評価値がありません（検討・解析・対局の思考があると表示されます）",
  hiddenEvaluation: "評価値は非表示です",
  // The comment editor.
  comment: "コメント",
  choosePosition: "局面を選択してください",
  commentPlaceholder: "コメントを入力...",
  // The game information dialog.
  gameInfo: "棋譜情報",
  gameInfoDescription: "対局の基本情報を編集します",
  handicap: "手合割",
  unspecified: "未指定",
  gyokuSide: "玉将を使う側",
  others: "その他の情報",
  add: "追加",
  noOthers: "追加情報はありません",
  key: "キー",
  value: "値",
  clearAnalyses: "検討結果のクリア",
  clearQuestion: "検討結果をクリアしますか？",
  clearDescription: "この操作は取り消せません。すべてのノードに保存された解析・検討結果と 対局思考データが削除されます。",
  clearConfirm: "クリアする",
} as const;

export const removeNodeQuestion = (text: string) => `「${text}」とその変化をすべて削除しますか？`;
