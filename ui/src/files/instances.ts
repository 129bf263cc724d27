import { commands } from "../generated/commands";
import { log } from "../log";
import { fileDialogs } from "../shell/fileDialogs";
import { windowShell } from "../shell/windowShell";
import { appStore } from "../store/appStore";
import { autoSaveStore, flushPendingComments, pendingCommentStore } from "../store/editStores";
import { selectChanged } from "../store/selectors";
import { toastCatalog } from "../toast/catalog";
import { createFileActions } from "./fileActions";

// The window's one set of file actions, over the real client, dialogs, store and toasts.
export const fileActions = createFileActions({
  commands,
  dialogs: fileDialogs,
  flushPendingComments,
  currentPath: () => appStore.getState().snapshot?.file?.current ?? null,
  partlyRead: () => appStore.getState().snapshot?.file?.partly_read ?? null,
  storeChanged: () => selectChanged(appStore.getState()),
  setAutoSaveFailed: (failed) => autoSaveStore.getState().setFailed(failed),
  commentPending: () => pendingCommentStore.getState().hasPending,
  destroyWindow: () => windowShell.destroy(),
  toasts: toastCatalog,
  log,
});
