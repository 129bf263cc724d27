import type { KifuFormat, PartlyRead } from "../generated/commands";
import { engineErrorText, kifuFormatLabel, pasteErrorText } from "../messages/errorText";
import { partlyReadDescription, partlyReadTitle } from "../messages/partlyReadText";
import { toastStore, type ToastKind } from "../store/toastStore";

// Every toast the interface shows, by area and key. Screens call an entry with the values its text
// needs and never compose a toast text themselves.

type Show = (kind: ToastKind, title: string, description?: string) => void;

export function createToastCatalog(show: Show) {
  const entry =
    (kind: ToastKind, title: string, description?: string) =>
    (): void =>
      show(kind, title, description);
  // One entry is named, more are counted.
  const countOrName = (done: string) => (count: number, name: string) =>
    show("info", count === 1 ? `「${name}」を${done}` : `${count}件を${done}`);

  return {
    file: {
      saveFailedWith: (error: string) => show("error", "保存できませんでした", error),
      loadFailed: (error?: string) => show("error", "棋譜ファイルの読み込みに失敗しました", error),
      kifuLoaded: (format: KifuFormat | string) => show("success", `${kifuFormatLabel(format)}形式の棋譜を読み込みました`),
      kifuOpened: (fileName: string) => show("success", `${fileName} を開きました`),
      // A record read only in part says what was left out, where the open or paste is answered.
      kifuOpenedPartly: (fileName: string, partly: PartlyRead) =>
        show("warning", partlyReadTitle(fileName), partlyReadDescription(partly)),
      kifuLoadedPartly: (format: KifuFormat | string, partly: PartlyRead) =>
        show("warning", `${kifuFormatLabel(format)}形式の棋譜は一部しか読み込めませんでした`, partlyReadDescription(partly)),
      kifuSaved: entry("success", "棋譜を保存しました"),
      kifCopied: entry("success", "KIF形式でコピーしました"),
      sfenCopied: entry("success", "SFENをコピーしました"),
      copyFailed: entry("error", "コピーに失敗しました"),
      pasteFailed: (error: unknown) => show("error", pasteErrorText(error)),
      notKifuFile: (fileName: string) => show("warning", `「${fileName}」は棋譜ファイルではありません`),
    },
    game: {
      transitionFailed: entry("error", "棋譜編集セッションへの遷移に失敗しました"),
      instantMoveFailed: entry("error", "即指しに失敗しました"),
      resigned: entry("success", "投了しました"),
      resignFailed: entry("error", "投了に失敗しました"),
      aborted: (reason: string) => show("info", `対局中断: ${reason}`),
      abortFailed: entry("error", "中断に失敗しました"),
      tookBack: (count: number) => show("info", `${count}手戻しました`),
      takeBackFailed: entry("error", "待ったに失敗しました"),
      declaredWin: entry("success", "入玉宣言勝ち"),
      declareWinFailed: entry("error", "入玉宣言に失敗しました（条件を満たしていません）"),
      endedByEngineError: entry("error", "エンジンエラーで対局を終了しました"),
    },
    analysis: {
      emptyRange: entry("warning", "解析する手がありません。手数の範囲を確認してください"),
      engineNotSelected: entry("error", "エンジンを選択してください"),
      engineProfileNotFound: entry("error", "エンジンプロファイルが見つかりません"),
      enginePathNotSet: entry("error", "エンジンのパスが設定されていません"),
      settingsUpdateFailed: entry("error", "設定の更新に失敗しました"),
      startFailed: entry("error", "解析の開始に失敗しました"),
      started: entry("success", "解析を開始しました"),
      completed: entry("success", "解析が完了しました"),
      errorOccurred: entry("error", "解析中にエラーが発生しました"),
      abortFailed: entry("error", "解析の中断に失敗しました"),
      aborted: entry("info", "解析を中断しました"),
      engineError: (error: string, engineName?: string | null) => show("error", engineErrorText(error, engineName)),
    },
    engine: {
      profileLoadFailed: (name: string) => show("error", `エンジンプロファイル「${name}」の読み込みに失敗しました`),
      profileNameDuplicated: entry("warning", "この名前は既に使用されています"),
    },
    bugReport: {
      copied: entry("success", "バグ報告用データをコピーしました"),
      copyFailed: entry("error", "バグ報告用データのコピーに失敗しました"),
    },
    feedback: {
      sent: entry("success", "送信しました。ありがとうございます", "いただいた内容は、今後の開発に役立てます"),
      sendFailed: entry("error", "送信に失敗しました"),
      networkFailed: (error: string) => show("error", error, "ホームページのフォームから送ることもできます"),
      disabled: entry("error", "このビルドではアプリから直接送信できません", "Web版のフォームからお送りください"),
    },
    explorer: {
      workingFolderRestoreFailed: (path: string) => show("warning", `作業フォルダを開けませんでした: ${path}`),
      refreshed: entry("success", "一覧が更新されました"),
      copied: countOrName("コピーしました"),
      cut: countOrName("切り取りました"),
      pasted: entry("success", "貼り付けました"),
      pasteFailed: entry("error", "貼り付けに失敗しました"),
      pasteIntoSelfSkipped: entry("warning", "フォルダ自身やその中には貼り付けられません"),
      pasteAlreadyHere: entry("warning", "すでにこのフォルダにあります"),
      pastePartiallySkipped: (count: number) => show("warning", `${count}件は貼り付けできないため除きました`),
      moved: entry("success", "移動しました"),
      moveFailed: entry("error", "移動に失敗しました"),
      deleted: entry("success", "削除しました"),
      deleteFailed: entry("error", "削除に失敗しました"),
      renamed: entry("success", "名前を変更しました"),
      renameFailed: entry("error", "名前の変更に失敗しました"),
      folderCreated: entry("success", "フォルダを作成しました"),
      folderCreateFailed: entry("error", "フォルダの作成に失敗しました"),
      kifuCreated: entry("success", "棋譜を作成しました"),
      kifuCreateFailed: entry("error", "棋譜の作成に失敗しました"),
    },
    kifu: {
      analysesCleared: entry("success", "検討結果をクリアしました"),
      analysesClearFailed: entry("error", "検討結果のクリアに失敗しました"),
      gameInfoSaved: entry("success", "棋譜情報を保存しました"),
      gameInfoSaveFailed: entry("error", "棋譜情報の保存に失敗しました"),
      startPositionConfirmFailed: entry("error", "初期局面の確定に失敗しました"),
    },
    updater: {
      upToDate: entry("success", "最新のバージョンです"),
      checkFailed: entry("error", "アップデートの確認に失敗しました"),
      unavailableInBrowser: entry(
        "info",
        "ブラウザ版では利用できません",
        "アップデートの確認はデスクトップ版で行えます。ブラウザ版はインストールした方法で更新してください",
      ),
      downloadFailed: entry("error", "アップデートのダウンロードに失敗しました"),
    },
  };
}

export type ToastCatalog = ReturnType<typeof createToastCatalog>;

export const toastCatalog: ToastCatalog = createToastCatalog((kind, title, description) =>
  toastStore.getState().show(kind, title, description),
);
