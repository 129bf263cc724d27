import { errorText, log, type Logger } from "../../log";
import { UNAVAILABLE_IN_BROWSER, updaterShell, type FoundUpdate } from "../../shell/updater";
import { updaterStore, type UpdaterStore } from "../../store/updaterStore";
import { toastCatalog, type ToastCatalog } from "../../toast/catalog";

// The update check the user asks for from the general settings page (and the silent one at start):
// the updater plugin answers an update or nothing. A build without an update endpoint has no
// updater, so its check fails, which the user sees as the check-failure toast. The browser shell
// has none by design (the program there is updated the way it was installed): it says so plainly.

export interface UpdateCheckDeps {
  check(): Promise<FoundUpdate | null>;
  store(): UpdaterStore;
  toasts: ToastCatalog;
  log: Logger;
}

const defaultDeps: UpdateCheckDeps = {
  check: updaterShell.check,
  store: () => updaterStore.getState(),
  toasts: toastCatalog,
  log,
};

export async function checkForUpdate({ silent }: { silent: boolean }, deps: UpdateCheckDeps = defaultDeps): Promise<void> {
  const phase = deps.store().phase;
  if (phase !== "idle" && phase !== "available") return;
  deps.store().startChecking();
  try {
    const update = await deps.check();
    if (update) {
      deps.store().setAvailable(
        { version: update.version, currentVersion: update.currentVersion, notes: update.body ?? null },
        { openDialog: !silent },
      );
      deps.log.info(`[updater] update available: ${update.currentVersion} -> ${update.version}`);
      return;
    }
    deps.store().reset();
    deps.log.info("[updater] already up to date");
    if (!silent) deps.toasts.updater.upToDate();
  } catch (error) {
    deps.store().reset();
    if (errorText(error) === UNAVAILABLE_IN_BROWSER) {
      deps.log.debug(`[updater] ${UNAVAILABLE_IN_BROWSER}`);
      if (!silent) deps.toasts.updater.unavailableInBrowser();
      return;
    }
    deps.log.warn(`[updater] check failed: ${errorText(error)}`);
    if (!silent) deps.toasts.updater.checkFailed();
  }
}
