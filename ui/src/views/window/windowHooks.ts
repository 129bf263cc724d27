import { useEffect, useRef, useState } from "react";
import { useStore } from "zustand";
import { AutoSaveQueue, autoSaveStep, initialAutoSaveMemory } from "../../files/autoSave";
import type { FileActions } from "../../files/fileActions";
import { commands } from "../../generated/commands";
import { errorText, log } from "../../log";
import { inBrowserTab } from "../../shell/shellKind";
import { windowShell } from "../../shell/windowShell";
import { connectionStore } from "../../store/connectionStore";
import { appStore } from "../../store/appStore";
import { autoSaveStore } from "../../store/editStores";
import { modalStore } from "../../store/modalStore";
import {
  isReviewActive,
  selectChanged,
  selectFile,
  selectKifuRevision,
  selectReview,
  selectSessionType,
} from "../../store/selectors";
import { type FileCommand, fileCommandOf, isTextTarget } from "./fileShortcuts";
import { useTitleInputs } from "./useTitleInputs";
import { hasUnsavedMark, windowTitleFor } from "./windowTitle";

// The window-wide behaviour that AppRoot installs once.

export function useWindowTitle(): void {
  const title = windowTitleFor(useTitleInputs());
  useEffect(() => {
    windowShell.setTitle(title).catch((error) => log.error(`Failed to set window title: ${errorText(error)}`));
  }, [title]);
}

// The File menu's keys (fileShortcuts.ts). The browser's own meaning of those keys (its new window,
// its open and save dialogs) never applies, also while a dialog is open and the key does nothing.
// A key some pane took for itself first (the explorer's Ctrl+C of its items) stays the pane's.
export function useFileShortcuts(run: Record<FileCommand, () => void>): void {
  const latest = useRef(run);
  latest.current = run;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented) return;
      const textHasFocus = isTextTarget(event.target) || !!window.getSelection()?.toString();
      const command = fileCommandOf(event, textHasFocus);
      if (command === null) return;
      event.preventDefault();
      if (modalStore.getState().modalCount > 0) return;
      latest.current[command]();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
}

export function useCloseRequest(actions: FileActions): void {
  useEffect(() => windowShell.onCloseRequested(() => void actions.handleCloseRequest()), [actions]);
}

// One automatic save: its outcome is logged and shown; it never rejects.
async function autoSaveTo(path: string): Promise<void> {
  log.info("Auto-saving kifu...");
  try {
    const answer = await commands.saveKifuFile(path);
    if (answer.status === "ok") {
      log.info("Auto-save completed");
      autoSaveStore.getState().setFailed(false);
    } else {
      log.error(`Auto-save failed: ${errorText(answer.error)}`);
      autoSaveStore.getState().setFailed(true);
    }
  } catch (error) {
    log.error(`Auto-save error: ${errorText(error)}`);
    autoSaveStore.getState().setFailed(true);
  }
}

// A browser tab can be closed or reloaded behind the page's back: with unsaved changes the browser
// asks its own leave question (its text is the browser's). After the user quit, nothing is left to
// lose here.
export function useLeaveQuestion(): void {
  // What the title's unsaved mark says: auto-save keeps a changed record with a file saved.
  const changed = hasUnsavedMark(useTitleInputs());
  const stopped = useStore(connectionStore, (s) => s.phase === "stopped");
  useEffect(() => {
    if (!inBrowserTab || !changed || stopped) return;
    const ask = (event: BeforeUnloadEvent) => {
      event.preventDefault();
      event.returnValue = "";
    };
    window.addEventListener("beforeunload", ask);
    return () => window.removeEventListener("beforeunload", ask);
  }, [changed, stopped]);
}

// Files dropped on the browser page: the first one is opened; the page never navigates to a dropped
// file, which would leave the program. Not while a dialog is open.
export function useRecordDrop(open: (file: File) => void): void {
  const latest = useRef(open);
  latest.current = open;
  useEffect(() => {
    if (!inBrowserTab) return;
    const carriesFiles = (event: DragEvent) => event.dataTransfer?.types.includes("Files") ?? false;
    const over = (event: DragEvent) => {
      if (!carriesFiles(event)) return;
      event.preventDefault();
      if (event.dataTransfer) event.dataTransfer.dropEffect = modalStore.getState().modalCount > 0 ? "none" : "copy";
    };
    const drop = (event: DragEvent) => {
      if (!carriesFiles(event)) return;
      event.preventDefault();
      const file = event.dataTransfer?.files[0];
      if (file && modalStore.getState().modalCount === 0) latest.current(file);
    };
    document.addEventListener("dragover", over);
    document.addEventListener("drop", drop);
    return () => {
      document.removeEventListener("dragover", over);
      document.removeEventListener("drop", drop);
    };
  }, []);
}

export function useAutoSave(): void {
  const changed = useStore(appStore, selectChanged);
  const file = useStore(appStore, selectFile);
  const revision = useStore(appStore, selectKifuRevision);
  const sessionType = useStore(appStore, selectSessionType);
  const reviewActive = useStore(appStore, (s) => isReviewActive(selectReview(s)));
  const memory = useRef(initialAutoSaveMemory);
  // One queue for the life of the window: saves of one file never overlap.
  const [queue] = useState(() => new AutoSaveQueue(autoSaveTo));
  const enabled = file?.auto_save_enabled ?? false;
  const currentPath = file?.current ?? null;
  const partlyRead = (file?.partly_read ?? null) !== null;
  useEffect(() => {
    const decision = autoSaveStep(memory.current, {
      changed,
      enabled,
      currentPath,
      revision,
      sessionType,
      reviewActive,
      partlyRead,
    });
    memory.current = decision.memory;
    const path = decision.saveTo;
    if (path === null) return;
    queue.request(path);
  }, [changed, enabled, currentPath, revision, sessionType, reviewActive, partlyRead, queue]);
}
