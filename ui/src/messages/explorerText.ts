// The texts of the explorer pane: its header, its rows, their menus and the deletion question.
export const explorerText = {
  heading: "エクスプローラー",
  noFolder: "フォルダが開かれていません",
  chooseWorkFolder: "作業フォルダを選択",
  openWorkFolder: "作業フォルダを開く",
  sort: "並び替え",
  refresh: "更新",
  closeWorkFolder: "作業フォルダを閉じる",
  closeWorkFolderQuestion: "作業フォルダを閉じますか？",
  newFolder: "新規フォルダ",
  newKifu: "新規棋譜",
  copy: "コピー",
  cut: "切り取り",
  paste: "貼り付け",
  rename: "名前変更",
  remove: "削除",
  removeTitle: "削除の確認",
  emptyFolder: "フォルダが空です",
  newName: "新しい名前",
  nameTaken: "同じ名前が既に存在します",
  defaultFolderName: "新しいフォルダ",
  defaultKifuName: "新しい棋譜",
  newFolderName: "新しいフォルダの名前",
  newKifuName: "新しい棋譜の名前",
  nameAscending: "名前（昇順）",
  nameDescending: "名前（降順）",
  newestFirst: "更新日時（新しい順）",
  oldestFirst: "更新日時（古い順）",
} as const;

export const otherFolderTitle = (root: string) => `${root}\n\nクリックで別のフォルダを開く`;
export const removeItemsQuestion = (count: number, name: string) =>
  count > 1 ? `${count}個のアイテムを削除しますか？この操作は取り消せません。` : `「${name}」を削除しますか？この操作は取り消せません。`;
