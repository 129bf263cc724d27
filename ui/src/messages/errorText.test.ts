import { describe, expect, it } from "vitest";
import {
  engineErrorText,
  engineStatusOf,
  engineStatusText,
  errorDescription,
  kifuFormatLabel,
  pasteErrorText,
  validationErrorText,
} from "./errorText";

describe("errorDescription", () => {
  it.each([
    ["a text", "Command x not found", "Command x not found"],
    ["one level", { Io: "ファイルがありません" }, "ファイルがありません"],
    ["nested down to the innermost text", { Session: { Workspace: { InternalError: "壊れた" } } }, "壊れた"],
    ["a unit variant inside", { Session: "EditError" }, "EditError"],
    ["an empty text", { Io: "" }, ""],
    ["several members", { a: "x", b: "y" }, '{"a":"x","b":"y"}'],
    ["a variant without a text", { Workspace: { CannotDeleteCurrentOrAncestor: { node_id: 3 } } },
      '{"Workspace":{"CannotDeleteCurrentOrAncestor":{"node_id":3}}}'],
    ["a list", ["x"], '["x"]'],
    ["a number", 5, "5"],
    ["null", null, "null"],
  ])("%s", (_what, error, expected) => {
    expect(errorDescription(error)).toBe(expected);
  });
});

describe("engineErrorText", () => {
  it.each([
    ["ProcessExited(1)", "エンジンプロセスが予期せず終了しました"],
    ["Timeout while waiting", "エンジンからの応答がタイムアウトしました"],
    ["Timeout then ProcessExited", "エンジンプロセスが予期せず終了しました"],
    ["StdinWriteError: broken pipe", "エンジンへの入力でエラーが発生しました"],
    ["something else", "エンジンでエラーが発生しました: something else"],
    ["", "エンジンでエラーが発生しました"],
    // The backend's own texts of its engine errors.
    ["プロセスが終了しました", "エンジンプロセスが予期せず終了しました"],
    ["タイムアウトが発生しました", "エンジンからの応答がタイムアウトしました"],
    ["パスが見つかりません", "エンジンの実行ファイルが見つかりません"],
    ["プロセスの起動に失敗しました", "エンジンを起動できませんでした"],
    ["エンジンがid nameを返しませんでした", "USIエンジンではありません（id name の応答がありません）"],
    ["登録されていないエンジンは起動できません", "エンジンでエラーが発生しました: 登録されていないエンジンは起動できません"],
  ])("%s", (error, expected) => expect(engineErrorText(error)).toBe(expected));

  it("names the engine that failed", () => {
    expect(engineErrorText("プロセスが終了しました", "Tavum")).toBe("Tavum: エンジンプロセスが予期せず終了しました");
  });
});

describe("pasteErrorText", () => {
  it.each([
    [{ Paste: "ClipboardReadFailed" }, "クリップボードの読み取りに失敗しました"],
    [{ Paste: "ClipboardEmpty" }, "クリップボードが空です"],
    [{ Paste: "InvalidKifu" }, "クリップボードに有効な棋譜がありません"],
    [{ Io: "ClipboardEmpty" }, "クリップボードに有効な棋譜がありません"],
    ["ClipboardEmpty", "クリップボードに有効な棋譜がありません"],
    [null, "クリップボードに有効な棋譜がありません"],
  ])("%j", (error, expected) => expect(pasteErrorText(error)).toBe(expected));
});

describe("kifuFormatLabel", () => {
  it.each([
    ["Kif", "KIF"],
    ["Ki2", "KI2"],
    ["Csa", "CSA"],
    ["Jkf", "JKF"],
    ["Sfen", "SFEN"],
    ["Unknown", "不明"],
    ["Bod", "Bod"],
    ["toString", "toString"],
  ])("%s", (format, expected) => expect(kifuFormatLabel(format)).toBe(expected));
});

describe("validationErrorText", () => {
  it.each([
    [{ TooManyPieces: { piece_type: "歩", count: 19, max: 18 } }, "歩が多すぎます"],
    [{ UnreachablePiece: { square: "１一", piece: "桂", color: "先手" } }, "１一の桂は動けない駒です"],
    [{ DoublePawn: { file: 5, color: "先手" } }, "5筋に二歩があります"],
    [{ KingInCheck: { color: "後手" } }, "王手放置です"],
    [{ DuplicateKing: { color: "先手" } }, "玉が片方に複数あります"],
    [{ Unheard: {} }, "不正な局面です"],
    ["KingInCheck", "不正な局面です"],
  ])("%j", (error, expected) => expect(validationErrorText(error)).toBe(expected));
});

describe("engineStatusOf and engineStatusText", () => {
  const fetched = { Fetched: { engine_name: "E", author: null, options: {} } };
  it.each([
    ["PathNotSet", false, { type: "pathNotSet", builtin: false }, "エンジンパスが未設定です"],
    ["PathNotSet", true, { type: "pathNotSet", builtin: true }, "Tavum Engine v1 を読み込めませんでした。アプリの再インストールをお試しください"],
    ["FailedToFetch", false, { type: "failedToFetch", builtin: false }, "エンジンの起動に失敗しました"],
    ["FailedToFetch", true, { type: "failedToFetch", builtin: true }, "Tavum Engine v1 を読み込めませんでした。アプリの再インストールをお試しください"],
    ["NotFetched", true, { type: "notFetched" }, null],
    ["Fetching", false, { type: "fetching" }, null],
    [fetched, false, { type: "ok" }, null],
    [null, true, { type: "notFetched" }, null],
    ["Bogus", false, { type: "notFetched" }, null],
  ])("%j (built in: %s)", (info, builtin, status, text) => {
    expect(engineStatusOf(info as never, builtin)).toEqual(status);
    expect(engineStatusText(engineStatusOf(info as never, builtin))).toBe(text);
  });
});
