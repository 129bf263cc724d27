import type { EngineInfo, KifuFormat, PositionValidationError } from "../generated/commands";

// The user texts of backend errors and states. Every text is the program's own and shown as it is.

// The text a command error carries: variants that wrap a value are unwrapped, however deeply, down
// to the text inside; anything else is shown as the JSON of the whole error.
export function errorDescription(error: unknown): string {
  let value = error;
  for (;;) {
    if (typeof value === "string") return value;
    if (value !== null && typeof value === "object" && !Array.isArray(value)) {
      const keys = Object.keys(value);
      if (keys.length === 1) {
        value = (value as Record<string, unknown>)[keys[0]];
        continue;
      }
    }
    return JSON.stringify(error) ?? String(error);
  }
}

// The backend names an engine failure in its own words ("プロセスが終了しました", "パスが見つかりません",
// "タイムアウトが発生しました", ...) or, from older paths, by the error's variant name.
const engineErrors: [string, string][] = [
  ["ProcessExited", "エンジンプロセスが予期せず終了しました"],
  ["プロセスが終了しました", "エンジンプロセスが予期せず終了しました"],
  ["Timeout", "エンジンからの応答がタイムアウトしました"],
  ["タイムアウト", "エンジンからの応答がタイムアウトしました"],
  ["StdinWriteError", "エンジンへの入力でエラーが発生しました"],
  ["パスが見つかりません", "エンジンの実行ファイルが見つかりません"],
  ["プロセスの起動に失敗しました", "エンジンを起動できませんでした"],
  ["id nameを返しませんでした", "USIエンジンではありません（id name の応答がありません）"],
];

// A known failure in the player's words; any other text is the reason itself. The engine's name,
// when known, says which engine failed.
export function engineErrorText(error: string, engineName?: string | null): string {
  const reason = error.trim();
  const known = engineErrors.find(([marker]) => reason.includes(marker))?.[1];
  const text = known ?? (reason === "" ? "エンジンでエラーが発生しました" : `エンジンでエラーが発生しました: ${reason}`);
  return engineName ? `${engineName}: ${text}` : text;
}

export function pasteErrorText(error: unknown): string {
  const paste =
    error !== null && typeof error === "object" && "Paste" in error ? (error as { Paste: unknown }).Paste : undefined;
  if (paste === "ClipboardReadFailed") return "クリップボードの読み取りに失敗しました";
  if (paste === "ClipboardEmpty") return "クリップボードが空です";
  return "クリップボードに有効な棋譜がありません";
}

const formatLabels: Record<KifuFormat, string> = {
  Kif: "KIF",
  Ki2: "KI2",
  Csa: "CSA",
  Jkf: "JKF",
  Sfen: "SFEN",
  Unknown: "不明",
};

export function kifuFormatLabel(format: KifuFormat | string): string {
  return Object.hasOwn(formatLabels, format) ? formatLabels[format as KifuFormat] : format;
}

export function validationErrorText(error: PositionValidationError | unknown): string {
  if (error === null || typeof error !== "object") return "不正な局面です";
  const e = error as Partial<Record<string, Record<string, unknown>>>;
  if (e.TooManyPieces) return `${e.TooManyPieces.piece_type}が多すぎます`;
  if (e.UnreachablePiece) return `${e.UnreachablePiece.square}の${e.UnreachablePiece.piece}は動けない駒です`;
  if (e.DoublePawn) return `${e.DoublePawn.file}筋に二歩があります`;
  if ("KingInCheck" in e) return "王手放置です";
  if ("DuplicateKing" in e) return "玉が片方に複数あります";
  return "不正な局面です";
}

export type EngineStatus =
  | { type: "ok" | "fetching" | "notFetched" }
  | { type: "pathNotSet" | "failedToFetch"; builtin: boolean };

export function engineStatusOf(info: EngineInfo | null | undefined, builtin: boolean): EngineStatus {
  if (info === "PathNotSet") return { type: "pathNotSet", builtin };
  if (info === "FailedToFetch") return { type: "failedToFetch", builtin };
  if (info === "Fetching") return { type: "fetching" };
  if (info !== null && typeof info === "object" && "Fetched" in info) return { type: "ok" };
  return { type: "notFetched" };
}

export function engineStatusText(status: EngineStatus): string | null {
  if (status.type !== "pathNotSet" && status.type !== "failedToFetch") return null;
  if (status.builtin) return "Tavum Engine v1 を読み込めませんでした。アプリの再インストールをお試しください";
  return status.type === "pathNotSet" ? "エンジンパスが未設定です" : "エンジンの起動に失敗しました";
}
