import { fileActions } from "../../files/instances";
import { commands, type CommandResult, type ExplorerItem } from "../../generated/commands";
import { errorDescription } from "../../messages/errorText";
import type { Proceed } from "../session/modeSwitchController";
import { errorText, log } from "../../log";
import { appStore, type ClipboardOperation } from "../../store/appStore";
import { toastCatalog } from "../../toast/catalog";
import { isKifuFileName, partitionPasteSources } from "./explorerOrder";
import { toastOpened } from "../../files/recordArrival";
import { callCommand } from "../../services/commandCall";
import { fileText } from "../../messages/fileText";

// The explorer's file operations: one command each, the outcome told by a toast. The tree itself
// changes only through the next explorer snapshot.

// A record of the tree read into the window, through the session switch and the unsaved-changes
// question; a file that is not a record is only named in a toast.
export function openExplorerRecord(item: ExplorerItem, requestModeSwitch: (onProceed: Proceed) => Promise<void>): void {
  if (!isKifuFileName(item.name)) {
    log.trace(`Not a kifu file: ${item.path}`);
    toastCatalog.file.notKifuFile(item.name);
    return;
  }
  void requestModeSwitch(() =>
    fileActions.guardedExecute(async () => {
      const answer = await commands.openKifuFile(item.path);
      if (answer.status === "ok") return toastOpened(toastCatalog, item.name);
      const message = errorDescription(answer.error);
      log.error(`Failed to open file: ${message}`);
      toastCatalog.file.loadFailed(message);
    }, fileText.openFile),
  );
}

export async function pasteInto(target: string): Promise<void> {
  const { clipboardItems, clipboardOperation } = appStore.getState();
  if (clipboardItems.length === 0 || !clipboardOperation) return;
  const operation: ClipboardOperation = clipboardOperation;
  const { usable, skippedCount, hasInsideSelf } = partitionPasteSources(clipboardItems, target, operation);
  if (usable.length === 0) {
    if (hasInsideSelf) toastCatalog.explorer.pasteIntoSelfSkipped();
    else toastCatalog.explorer.pasteAlreadyHere();
    return;
  }
  if (skippedCount > 0) toastCatalog.explorer.pastePartiallySkipped(skippedCount);
  try {
    if (operation === "copy") {
      const answer = await commands.copyExplorerItems(usable, target);
      if (answer.status === "ok") toastCatalog.explorer.pasted();
      else {
        log.error(`Failed to copy: ${errorText(answer.error)}`);
        toastCatalog.explorer.pasteFailed();
      }
    } else {
      const answer = await commands.moveExplorerItems(usable, target);
      if (answer.status === "ok") toastCatalog.explorer.moved();
      else {
        log.error(`Failed to move: ${errorText(answer.error)}`);
        toastCatalog.explorer.moveFailed();
      }
      appStore.getState().clearClipboard();
    }
  } catch (error) {
    log.error(`Paste failed: ${errorText(error)}`);
    if (operation === "cut") toastCatalog.explorer.moveFailed();
    else toastCatalog.explorer.pasteFailed();
  }
}

async function run(
  call: () => Promise<CommandResult<unknown, unknown>>,
  failure: string,
  succeeded: () => void,
  failed: () => void,
): Promise<boolean> {
  const called = await callCommand(call, failure, { onFailure: failed });
  if (called.ok) succeeded();
  return called.ok;
}

export const renameItem = (path: string, newName: string) =>
  run(() => commands.renameExplorerItem(path, newName), "Failed to rename", toastCatalog.explorer.renamed, toastCatalog.explorer.renameFailed);

export const deleteItems = (paths: string[]) =>
  run(() => commands.deleteExplorerItems(paths), "Failed to delete", toastCatalog.explorer.deleted, toastCatalog.explorer.deleteFailed);

export const createFolder = (parentPath: string, name: string) =>
  run(
    () => commands.createExplorerFolder(parentPath, name),
    "Failed to create folder",
    toastCatalog.explorer.folderCreated,
    toastCatalog.explorer.folderCreateFailed,
  );

export const createKifuFile = (parentPath: string, name: string) =>
  run(
    () => commands.createExplorerKifuFile(parentPath, name),
    "Failed to create kifu file",
    toastCatalog.explorer.kifuCreated,
    toastCatalog.explorer.kifuCreateFailed,
  );
