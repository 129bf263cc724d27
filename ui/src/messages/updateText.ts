import type { UpdateInfo, UpdaterPhase } from "../store/updaterStore";

// The texts of the update dialog and the title bar's indicator, from the flow's state.

export const updateDialogTitle = "アップデートが利用できます";
export const laterText = "後で";
export const installingText = "インストーラを起動しています... アプリは自動的に終了します";
export const unsavedWarning = "未保存の変更があります。更新するとアプリが再起動し、変更は失われます。";
export const armedHint = " もう一度「破棄して更新」を押すと続行します。";

export function availableText(info: UpdateInfo): string {
  return `新しいバージョン ${info.version} が利用できます（現在: ${info.currentVersion}）`;
}

export function downloadText(progress: number | null): string {
  return progress === null ? "ダウンロード中..." : `ダウンロード中... ${progress}%`;
}

// None where the indicator is not shown.
export function indicatorText(phase: UpdaterPhase, progress: number | null): string | null {
  switch (phase) {
    case "available":
      return "更新";
    case "downloading":
      return progress === null ? "更新中..." : `更新中 ${progress}%`;
    case "installing":
      return "インストール中...";
    default:
      return null;
  }
}

export function indicatorTooltip(version: string | null | undefined): string {
  return version ? `新しいバージョン ${version} に更新できます` : "更新できます";
}

export function updateButtonLabel(armed: boolean): string {
  return armed ? "破棄して更新" : "今すぐ更新";
}
