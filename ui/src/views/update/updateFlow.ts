import { errorText, log, type Logger } from "../../log";
import { updaterShell, type DownloadEvent } from "../../shell/updater";
import { updaterStore, type UpdaterStore } from "../../store/updaterStore";
import { toastCatalog, type ToastCatalog } from "../../toast/catalog";

// The download and installation of the update the last check found, driven through the desktop
// shell's updater, which tells its progress as it goes. After the installation the shell restarts
// the program.

export interface UpdateDownloadDeps {
  downloadAndInstall(onEvent: (event: DownloadEvent) => void): Promise<void>;
  restart(): Promise<void>;
  store(): UpdaterStore;
  toasts: ToastCatalog;
  log: Logger;
}

const defaultDeps: UpdateDownloadDeps = {
  downloadAndInstall: updaterShell.downloadAndInstall,
  restart: updaterShell.restart,
  store: () => updaterStore.getState(),
  toasts: toastCatalog,
  log,
};

// The percentage shown for `received` of `total` bytes; none while the total is unknown or 0.
export function downloadPercent(received: number, total: number | null): number | null {
  if (total === null || !(total > 0)) return null;
  return Math.min(100, Math.round((received / total) * 100));
}

export async function downloadAndInstallUpdate(deps: UpdateDownloadDeps = defaultDeps): Promise<void> {
  const { phase, info } = deps.store();
  // Only an update the last check found, and only once at a time.
  if (phase !== "available" || !info) return;
  deps.store().startDownloading();
  let total: number | null = null;
  let received = 0;
  try {
    await deps.downloadAndInstall((message) => {
      if (message.event === "Started") {
        total = message.data?.contentLength ?? null;
      } else if (message.event === "Progress") {
        received += message.data.chunkLength;
        const percent = downloadPercent(received, total);
        if (percent !== null) deps.store().setProgress(percent);
      } else if (message.event === "Finished") {
        deps.store().setInstalling();
      }
    });
  } catch (error) {
    deps.log.error(`[updater] download/install failed: ${errorText(error)}`);
    deps.store().failDownload();
    deps.toasts.updater.downloadFailed();
    return;
  }
  deps.log.info("[updater] download and install finished, relaunching");
  try {
    await deps.restart();
  } catch (error) {
    deps.log.error(`[updater] restart failed: ${errorText(error)}`);
  }
}

export function closeUpdateDialog(): void {
  updaterStore.getState().closeDialog();
}

// A press of the update button: with unsaved changes the first press only arms it.
export function pressUpdateButton(armed: boolean, changed: boolean): { start: boolean; armed: boolean } {
  if (!changed || armed) return { start: true, armed };
  return { start: false, armed: true };
}
