import { useEffect, useRef } from "react";
import { useStore } from "zustand";
import { autoSaveStep, initialAutoSaveMemory } from "../../files/autoSave";
import type { FileActions } from "../../files/fileActions";
import { commands } from "../../generated/commands";
import { errorText, log } from "../../log";
import { windowShell } from "../../shell/windowShell";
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
import { useTitleInputs } from "./useTitleInputs";
import { windowTitleFor } from "./windowTitle";

// The window-wide behaviour that AppRoot installs once.

export function useWindowTitle(): void {
  const title = windowTitleFor(useTitleInputs());
  useEffect(() => {
    windowShell.setTitle(title).catch((error) => log.error(`Failed to set window title: ${errorText(error)}`));
  }, [title]);
}

export function useSaveShortcut(save: () => void): void {
  const latest = useRef(save);
  latest.current = save;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (!(event.ctrlKey || event.metaKey) || event.shiftKey || event.altKey) return;
      if (event.key !== "s" && event.key !== "S") return;
      event.preventDefault();
      if (modalStore.getState().modalCount > 0) return;
      latest.current();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
}

export function useCloseRequest(actions: FileActions): void {
  useEffect(() => windowShell.onCloseRequested(() => void actions.handleCloseRequest()), [actions]);
}

export function useAutoSave(): void {
  const changed = useStore(appStore, selectChanged);
  const file = useStore(appStore, selectFile);
  const revision = useStore(appStore, selectKifuRevision);
  const sessionType = useStore(appStore, selectSessionType);
  const reviewActive = useStore(appStore, (s) => isReviewActive(selectReview(s)));
  const memory = useRef(initialAutoSaveMemory);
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
    log.info("Auto-saving kifu...");
    commands.saveKifuFile(path).then(
      (answer) => {
        if (answer.status === "ok") {
          log.info("Auto-save completed");
          autoSaveStore.getState().setFailed(false);
        } else {
          log.error(`Auto-save failed: ${errorText(answer.error)}`);
          autoSaveStore.getState().setFailed(true);
        }
      },
      (error) => {
        log.error(`Auto-save error: ${errorText(error)}`);
        autoSaveStore.getState().setFailed(true);
      },
    );
  }, [changed, enabled, currentPath, revision, sessionType, reviewActive, partlyRead]);
}
