import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createToastCatalog } from "./catalog";
import { createDeferredToasts } from "./deferredToasts";
import { createToastStore, TOAST_DURATION_MS } from "../store/toastStore";

type Shown = { kind: string; title: string; description?: string };

function recording() {
  const shown: Shown[] = [];
  const catalog = createToastCatalog((kind, title, description) =>
    shown.push(description === undefined ? { kind, title } : { kind, title, description }),
  );
  return { shown, catalog };
}

// Every entry: how it is called, and the kind and texts it shows.
const table: [string, (c: ReturnType<typeof createToastCatalog>) => void, Shown][] = [
  ["file.saveFailedWith", (c) => c.file.saveFailedWith("ディスクがいっぱいです"), { kind: "error", title: "保存できませんでした", description: "ディスクがいっぱいです" }],
  ["file.loadFailed", (c) => c.file.loadFailed("壊れています"), { kind: "error", title: "棋譜ファイルの読み込みに失敗しました", description: "壊れています" }],
  ["file.kifuLoaded", (c) => c.file.kifuLoaded("Ki2"), { kind: "success", title: "KI2形式の棋譜を読み込みました" }],
  ["file.kifuLoaded Unknown", (c) => c.file.kifuLoaded("Unknown"), { kind: "success", title: "不明形式の棋譜を読み込みました" }],
  ["file.kifuOpened", (c) => c.file.kifuOpened("a.kif"), { kind: "success", title: "a.kif を開きました" }],
  [
    "file.kifuOpenedPartly",
    (c) => c.file.kifuOpenedPartly("typo.kif", { stopped: { line: 14, move: 6 }, unplaced_variations: [] }),
    { kind: "warning", title: "typo.kif は一部しか読み込めませんでした", description: "6手目（14行目）以降を読み込めませんでした" },
  ],
  [
    "file.kifuLoadedPartly",
    (c) => c.file.kifuLoadedPartly("Kif", { stopped: { line: 3, move: 2 }, unplaced_variations: [] }),
    { kind: "warning", title: "KIF形式の棋譜は一部しか読み込めませんでした", description: "2手目（3行目）以降を読み込めませんでした" },
  ],
  ["file.kifuSaved", (c) => c.file.kifuSaved(), { kind: "success", title: "棋譜を保存しました" }],
  ["file.kifCopied", (c) => c.file.kifCopied(), { kind: "success", title: "KIF形式でコピーしました" }],
  ["file.sfenCopied", (c) => c.file.sfenCopied(), { kind: "success", title: "SFENをコピーしました" }],
  ["file.copyFailed", (c) => c.file.copyFailed(), { kind: "error", title: "コピーに失敗しました" }],
  ["file.pasteFailed", (c) => c.file.pasteFailed({ Paste: "ClipboardEmpty" }), { kind: "error", title: "クリップボードが空です" }],
  ["file.notKifuFile", (c) => c.file.notKifuFile("a.txt"), { kind: "warning", title: "「a.txt」は棋譜ファイルではありません" }],
  ["game.transitionFailed", (c) => c.game.transitionFailed(), { kind: "error", title: "棋譜編集セッションへの遷移に失敗しました" }],
  ["game.instantMoveFailed", (c) => c.game.instantMoveFailed(), { kind: "error", title: "即指しに失敗しました" }],
  ["game.resigned", (c) => c.game.resigned(), { kind: "success", title: "投了しました" }],
  ["game.resignFailed", (c) => c.game.resignFailed(), { kind: "error", title: "投了に失敗しました" }],
  ["game.aborted", (c) => c.game.aborted("千日手"), { kind: "info", title: "対局中断: 千日手" }],
  ["game.abortFailed", (c) => c.game.abortFailed(), { kind: "error", title: "中断に失敗しました" }],
  ["game.tookBack", (c) => c.game.tookBack(2), { kind: "info", title: "2手戻しました" }],
  ["game.takeBackFailed", (c) => c.game.takeBackFailed(), { kind: "error", title: "待ったに失敗しました" }],
  ["game.declaredWin", (c) => c.game.declaredWin(), { kind: "success", title: "入玉宣言勝ち" }],
  ["game.declareWinFailed", (c) => c.game.declareWinFailed(), { kind: "error", title: "入玉宣言に失敗しました（条件を満たしていません）" }],
  ["game.endedByEngineError", (c) => c.game.endedByEngineError(), { kind: "error", title: "エンジンエラーで対局を終了しました" }],
  ["analysis.emptyRange", (c) => c.analysis.emptyRange(), { kind: "warning", title: "解析する手がありません。手数の範囲を確認してください" }],
  ["analysis.engineNotSelected", (c) => c.analysis.engineNotSelected(), { kind: "error", title: "エンジンを選択してください" }],
  ["analysis.engineProfileNotFound", (c) => c.analysis.engineProfileNotFound(), { kind: "error", title: "エンジンプロファイルが見つかりません" }],
  ["analysis.enginePathNotSet", (c) => c.analysis.enginePathNotSet(), { kind: "error", title: "エンジンのパスが設定されていません" }],
  ["analysis.settingsUpdateFailed", (c) => c.analysis.settingsUpdateFailed(), { kind: "error", title: "設定の更新に失敗しました" }],
  ["analysis.startFailed", (c) => c.analysis.startFailed(), { kind: "error", title: "解析の開始に失敗しました" }],
  ["analysis.started", (c) => c.analysis.started(), { kind: "success", title: "解析を開始しました" }],
  ["analysis.completed", (c) => c.analysis.completed(), { kind: "success", title: "解析が完了しました" }],
  ["analysis.errorOccurred", (c) => c.analysis.errorOccurred(), { kind: "error", title: "解析中にエラーが発生しました" }],
  ["analysis.abortFailed", (c) => c.analysis.abortFailed(), { kind: "error", title: "解析の中断に失敗しました" }],
  ["analysis.aborted", (c) => c.analysis.aborted(), { kind: "info", title: "解析を中断しました" }],
  ["analysis.engineError", (c) => c.analysis.engineError("Timeout"), { kind: "error", title: "エンジンからの応答がタイムアウトしました" }],
  ["engine.profileLoadFailed", (c) => c.engine.profileLoadFailed("Tavum Engine v1"), { kind: "error", title: "エンジンプロファイル「Tavum Engine v1」の読み込みに失敗しました" }],
  ["engine.profileNameDuplicated", (c) => c.engine.profileNameDuplicated(), { kind: "warning", title: "この名前は既に使用されています" }],
  ["bugReport.copied", (c) => c.bugReport.copied(), { kind: "success", title: "バグ報告用データをコピーしました" }],
  ["bugReport.copyFailed", (c) => c.bugReport.copyFailed(), { kind: "error", title: "バグ報告用データのコピーに失敗しました" }],
  ["feedback.sent", (c) => c.feedback.sent(), { kind: "success", title: "送信しました。ありがとうございます", description: "いただいた内容は、今後の開発に役立てます" }],
  ["feedback.sendFailed", (c) => c.feedback.sendFailed(), { kind: "error", title: "送信に失敗しました" }],
  ["feedback.networkFailed", (c) => c.feedback.networkFailed("接続できません"), { kind: "error", title: "接続できません", description: "ホームページのフォームから送ることもできます" }],
  ["feedback.disabled", (c) => c.feedback.disabled(), { kind: "error", title: "このビルドではアプリから直接送信できません", description: "Web版のフォームからお送りください" }],
  ["explorer.workingFolderRestoreFailed", (c) => c.explorer.workingFolderRestoreFailed("/gone"), { kind: "warning", title: "作業フォルダを開けませんでした: /gone" }],
  ["explorer.refreshed", (c) => c.explorer.refreshed(), { kind: "success", title: "一覧が更新されました" }],
  ["explorer.copied one", (c) => c.explorer.copied(1, "a.kif"), { kind: "info", title: "「a.kif」をコピーしました" }],
  ["explorer.copied several", (c) => c.explorer.copied(3, "a.kif"), { kind: "info", title: "3件をコピーしました" }],
  ["explorer.cut one", (c) => c.explorer.cut(1, "b"), { kind: "info", title: "「b」を切り取りました" }],
  ["explorer.cut none", (c) => c.explorer.cut(0, ""), { kind: "info", title: "0件を切り取りました" }],
  ["explorer.pasted", (c) => c.explorer.pasted(), { kind: "success", title: "貼り付けました" }],
  ["explorer.pasteFailed", (c) => c.explorer.pasteFailed(), { kind: "error", title: "貼り付けに失敗しました" }],
  ["explorer.pasteIntoSelfSkipped", (c) => c.explorer.pasteIntoSelfSkipped(), { kind: "warning", title: "フォルダ自身やその中には貼り付けられません" }],
  ["explorer.pasteAlreadyHere", (c) => c.explorer.pasteAlreadyHere(), { kind: "warning", title: "すでにこのフォルダにあります" }],
  ["explorer.pastePartiallySkipped", (c) => c.explorer.pastePartiallySkipped(2), { kind: "warning", title: "2件は貼り付けできないため除きました" }],
  ["explorer.moved", (c) => c.explorer.moved(), { kind: "success", title: "移動しました" }],
  ["explorer.moveFailed", (c) => c.explorer.moveFailed(), { kind: "error", title: "移動に失敗しました" }],
  ["explorer.deleted", (c) => c.explorer.deleted(), { kind: "success", title: "削除しました" }],
  ["explorer.deleteFailed", (c) => c.explorer.deleteFailed(), { kind: "error", title: "削除に失敗しました" }],
  ["explorer.renamed", (c) => c.explorer.renamed(), { kind: "success", title: "名前を変更しました" }],
  ["explorer.renameFailed", (c) => c.explorer.renameFailed(), { kind: "error", title: "名前の変更に失敗しました" }],
  ["explorer.folderCreated", (c) => c.explorer.folderCreated(), { kind: "success", title: "フォルダを作成しました" }],
  ["explorer.folderCreateFailed", (c) => c.explorer.folderCreateFailed(), { kind: "error", title: "フォルダの作成に失敗しました" }],
  ["explorer.kifuCreated", (c) => c.explorer.kifuCreated(), { kind: "success", title: "棋譜を作成しました" }],
  ["explorer.kifuCreateFailed", (c) => c.explorer.kifuCreateFailed(), { kind: "error", title: "棋譜の作成に失敗しました" }],
  ["kifu.analysesCleared", (c) => c.kifu.analysesCleared(), { kind: "success", title: "検討結果をクリアしました" }],
  ["kifu.analysesClearFailed", (c) => c.kifu.analysesClearFailed(), { kind: "error", title: "検討結果のクリアに失敗しました" }],
  ["kifu.gameInfoSaved", (c) => c.kifu.gameInfoSaved(), { kind: "success", title: "棋譜情報を保存しました" }],
  ["kifu.gameInfoSaveFailed", (c) => c.kifu.gameInfoSaveFailed(), { kind: "error", title: "棋譜情報の保存に失敗しました" }],
  ["kifu.startPositionConfirmFailed", (c) => c.kifu.startPositionConfirmFailed(), { kind: "error", title: "初期局面の確定に失敗しました" }],
  ["updater.upToDate", (c) => c.updater.upToDate(), { kind: "success", title: "最新のバージョンです" }],
  ["updater.checkFailed", (c) => c.updater.checkFailed(), { kind: "error", title: "アップデートの確認に失敗しました" }],
  [
    "updater.unavailableInBrowser",
    (c) => c.updater.unavailableInBrowser(),
    {
      kind: "info",
      title: "ブラウザ版では利用できません",
      description: "アップデートの確認はデスクトップ版で行えます。ブラウザ版はインストールした方法で更新してください",
    },
  ],
  ["updater.downloadFailed", (c) => c.updater.downloadFailed(), { kind: "error", title: "アップデートのダウンロードに失敗しました" }],
];

describe("toastCatalog", () => {
  it.each(table)("%s", (_name, call, expected) => {
    const { shown, catalog } = recording();
    call(catalog);
    expect(shown).toEqual([expected]);
  });

  it("covers every entry of every group, groups in their order", () => {
    const { catalog } = recording();
    expect(Object.keys(catalog)).toEqual(["file", "game", "analysis", "engine", "bugReport", "feedback", "explorer", "kifu", "updater"]);
    const entries = Object.entries(catalog).flatMap(([group, keys]) => Object.keys(keys).map((key) => `${group}.${key}`));
    const tested = new Set(table.map(([name]) => name.split(" ")[0]));
    expect(entries.filter((entry) => !tested.has(entry))).toEqual([]);
  });

  it("an empty description shows the title alone", () => {
    const store = createToastStore(() => undefined);
    const catalog = createToastCatalog((kind, title, description) => store.getState().show(kind, title, description));
    catalog.file.saveFailedWith("");
    catalog.file.loadFailed();
    expect(store.getState().toasts.map(({ title, description }) => ({ title, description }))).toEqual([
      { title: "保存できませんでした", description: undefined },
      { title: "棋譜ファイルの読み込みに失敗しました", description: undefined },
    ]);
  });
});

describe("the toast store", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("keeps each toast for 2,500 ms or until closed", () => {
    const store = createToastStore();
    store.getState().show("info", "a");
    vi.advanceTimersByTime(1000);
    store.getState().show("info", "b");
    store.getState().show("info", "c");
    store.getState().dismiss(store.getState().toasts[2].id);
    expect(store.getState().toasts.map((t) => t.title)).toEqual(["a", "b"]);
    vi.advanceTimersByTime(TOAST_DURATION_MS - 1000);
    expect(store.getState().toasts.map((t) => t.title)).toEqual(["b"]);
    vi.advanceTimersByTime(1000);
    expect(store.getState().toasts).toEqual([]);
  });
});

describe("deferred toasts", () => {
  it("hold toasts until the root has mounted, then show them in order, and later ones at once", () => {
    const shown: string[] = [];
    const deferred = createDeferredToasts();
    deferred.deferToast(() => shown.push("folder"));
    deferred.deferToast(() => shown.push("profile"));
    expect(shown).toEqual([]);
    deferred.flushDeferredToasts();
    expect(shown).toEqual(["folder", "profile"]);
    deferred.deferToast(() => shown.push("later"));
    expect(shown).toEqual(["folder", "profile", "later"]);
  });
});
