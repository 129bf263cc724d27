// The texts of opening and saving files: the unsaved-changes and overwrite questions, the page's own
// file-browsing dialog and the shell's file choosers.
export const fileText = {
  proceed: "続行する",
  closeWindow: "ウィンドウを閉じる",
  openFile: "ファイルを開く",
  openFolder: "フォルダを開く",
  chooseThisFolder: "このフォルダを選択",
  open: "開く",
  saveAs: "名前を付けて保存",
  save: "保存",
  yes: "はい",
  no: "いいえ",
  kifuFilter: "KIF棋譜",
  recordFilter: "棋譜ファイル",
  // The unsaved changes and the partly read record.
  saveQuestion: "変更を保存しますか？",
  dontSave: "保存しない",
  partlyReadTitle: "一部しか読み込めなかったファイルです",
  overwrite: "上書き保存",
  discardEditTitle: "編集中の局面を破棄して保存しますか？",
  discardEditDescription: "局面編集の内容は保存されません。編集前の棋譜が保存されます。",
  discardAndSave: "破棄して保存",
  // The file-browsing dialog.
  allFiles: "すべてのファイル",
  up: "上のフォルダへ",
  folder: "フォルダ",
  newFolder: "新しいフォルダ",
  newFolderName: "新しいフォルダの名前",
  create: "作成",
  folderContents: "フォルダの中身",
  none: "（なし）",
  truncated: "多すぎるため一部だけを表示しています",
  chooseFolder: "フォルダを選んでください",
  fileName: "ファイル名",
  saveNamePlaceholder: "ファイル名（~/ やフォルダ名も使えます）",
  openNamePlaceholder: "ファイル名またはパス",
  enterFileName: "ファイル名を入力してください",
} as const;

export const unsavedQuestion = (action: string) => `未保存の変更があります。${action}前に保存しますか？`;
export const notFolderText = (path: string) => `フォルダではありません: ${path}`;
export const notFoundText = (path: string) => `見つかりません: ${path}`;
export const notOpenableText = (path: string) => `ファイルとして開けません: ${path}`;
export const tooLargeText = (name: string, megabytes: number) => `${name} は大きすぎます（${megabytes} MB まで）`;
export const overwriteQuestionText = (name: string) => `${name} は既に存在します。\n上書きしますか?`;
