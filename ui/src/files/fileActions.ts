import { createStore } from "zustand/vanilla";
import type { CommandResult, PartlyRead, SessionSnapshot } from "../generated/commands";
import type { Logger } from "../log";
import { errorText } from "../log";
import { errorDescription } from "../messages/errorText";
import { partlyReadOverwriteQuestion } from "../messages/partlyReadText";
import type { FileDialogs } from "../shell/fileDialogs";
import { kifuSaveFilters } from "../shell/fileDialogs";
import { isSessionChanged } from "../store/selectors";
import type { ToastCatalog } from "../toast/catalog";
import { resolveSavePath } from "./savePath";
import { fileText } from "../messages/fileText";

// Saving, the unsaved-changes question and the start-position-edit question, independent of React:
// the views show the dialogs from `state` and call the answers below.

type Action = () => void | Promise<void>;

export interface FileActionDeps {
  commands: {
    saveKifuFile(path: string): Promise<CommandResult<null, unknown>>;
    kifuFileExists(path: string): Promise<CommandResult<boolean, unknown>>;
    getSessionSnapshot(): Promise<CommandResult<SessionSnapshot, unknown>>;
    dropPartlyReadMark(): Promise<CommandResult<null, unknown>>;
  };
  dialogs: FileDialogs;
  flushPendingComments(): Promise<void>;
  currentPath(): string | null;
  // The mark of a record read only in part from the current file, or null.
  partlyRead(): PartlyRead | null;
  storeChanged(): boolean;
  setAutoSaveFailed(failed: boolean): void;
  // The comment editor still holds text that is not in the record.
  commentPending(): boolean;
  destroyWindow(): Promise<unknown>;
  toasts: Pick<ToastCatalog, "file">;
  log: Logger;
}

export interface FileActionState {
  // The unsaved-changes question and the action it guards.
  unsaved: { description: string; action: Action; saving: boolean } | null;
  // The question before a save leaves a start-position edit unapplied.
  discardEdit: { action: Action } | null;
  // The question before a save writes a record read only in part over its file: what would be lost.
  partlyRead: { path: string; question: string } | null;
}

export function createFileActions(deps: FileActionDeps) {
  const state = createStore<FileActionState>()(() => ({ unsaved: null, discardEdit: null, partlyRead: null }));

  async function sessionSnapshot(): Promise<SessionSnapshot | null> {
    try {
      const answer = await deps.commands.getSessionSnapshot();
      return answer.status === "ok" ? answer.data : null;
    } catch {
      return null;
    }
  }

  async function isChanged(): Promise<boolean> {
    const session = await sessionSnapshot();
    return session ? isSessionChanged(session) : deps.storeChanged();
  }

  // True when the file was written.
  async function saveTo(path: string): Promise<boolean> {
    const answer = await deps.commands.saveKifuFile(path);
    if (answer.status === "ok") return true;
    deps.log.error(`Failed to save file: ${errorText(answer.error)}`);
    deps.toasts.file.saveFailedWith(errorDescription(answer.error));
    return false;
  }

  // The save dialog and the path rules; null when the user stopped.
  async function choosePath(): Promise<string | null> {
    // It starts in the record's own folder, with its name.
    const chosen = await deps.dialogs.save({ filters: kifuSaveFilters, defaultPath: deps.currentPath() ?? undefined });
    if (chosen === null) return null;
    return resolveSavePath(
      chosen,
      {
        fileExists: (path) => deps.commands.kifuFileExists(path),
        confirmOverwrite: (message) => deps.dialogs.ask(message, { title: fileText.saveAs, kind: "warning" }),
      },
      deps.dialogs.saveConfirmsOverwrite,
    );
  }

  // Runs the action unless a start-position edit is active, which asks first. True when it ran.
  async function guardDiscardEdit(action: Action): Promise<boolean> {
    const session = await sessionSnapshot();
    if (session?.active && "StartPositionEdit" in session.active) {
      state.setState({ discardEdit: { action } });
      return false;
    }
    await action();
    return true;
  }

  async function saveAsSteps(): Promise<boolean> {
    await deps.flushPendingComments();
    const path = await choosePath();
    if (path === null) return false;
    if (!(await saveTo(path))) return false;
    deps.setAutoSaveFailed(false);
    deps.toasts.file.kifuSaved();
    return true;
  }

  async function handleSaveAs(): Promise<void> {
    await guardDiscardEdit(async () => {
      try {
        await saveAsSteps();
      } catch (error) {
        deps.log.error(`Failed to save file dialog: ${errorText(error)}`);
      }
    });
  }

  async function overwriteSteps(path: string): Promise<void> {
    await deps.flushPendingComments();
    if (!(await saveTo(path))) return;
    deps.setAutoSaveFailed(false);
    deps.toasts.file.kifuSaved();
  }

  async function handleSave(): Promise<void> {
    await guardDiscardEdit(async () => {
      try {
        const current = deps.currentPath();
        if (!current) {
          await saveAsSteps();
          return;
        }
        const partly = deps.partlyRead();
        if (partly) {
          state.setState({ partlyRead: { path: current, question: partlyReadOverwriteQuestion(partly) } });
          return;
        }
        await overwriteSteps(current);
      } catch (error) {
        deps.log.error(`Failed to save file: ${errorText(error)}`);
      }
    });
  }

  // The save behind the unsaved-changes question: no toast; true when written. A file read only in
  // part is not written over from there: the record goes to a file the user names.
  async function saveForGuard(): Promise<boolean> {
    const current = deps.partlyRead() ? null : deps.currentPath();
    const path = current ?? (await choosePath());
    if (path === null) return false;
    return saveTo(path);
  }

  async function guardedExecute(action: Action, description: string = fileText.proceed): Promise<void> {
    if (!(await isChanged())) {
      await action();
      return;
    }
    state.setState({ unsaved: { description, action, saving: false } });
  }

  async function destroyWindow(): Promise<void> {
    try {
      await deps.destroyWindow();
    } catch (error) {
      deps.log.error(`Close window failed: ${errorText(error)}`);
    }
  }

  // The window was asked to close: a typed comment goes into the record first, and a record with
  // unsaved changes (or a comment that could not be sent) asks before the window goes.
  async function handleCloseRequest(): Promise<void> {
    try {
      await deps.flushPendingComments();
    } catch (error) {
      deps.log.error(`Failed to flush pending comments: ${errorText(error)}`);
    }
    const unsaved = (await isChanged()) || deps.commentPending();
    if (!unsaved) {
      await destroyWindow();
      return;
    }
    state.setState({ unsaved: { description: fileText.closeWindow, action: destroyWindow, saving: false } });
  }

  return {
    state,
    saveTo,
    handleCloseRequest,
    handleSave,
    handleSaveAs,
    guardDiscardEdit,
    guardedExecute,
    isChanged,
    cancelUnsaved(): void {
      state.setState({ unsaved: null });
    },
    async discardAndRun(): Promise<void> {
      const pending = state.getState().unsaved;
      if (!pending) return;
      state.setState({ unsaved: null });
      await pending.action();
    },
    async saveAndRun(): Promise<void> {
      const pending = state.getState().unsaved;
      if (!pending || pending.saving) return;
      state.setState({ unsaved: { ...pending, saving: true } });
      let saved = false;
      try {
        await guardDiscardEdit(async () => {
          saved = await saveForGuard();
          if (saved) {
            state.setState({ unsaved: null });
            await pending.action();
          }
        });
      } catch (error) {
        deps.log.error(`Failed to save file: ${errorText(error)}`);
      }
      // A failed or stopped save keeps the question open for another choice.
      if (!saved && state.getState().unsaved) state.setState({ unsaved: { ...pending, saving: false } });
    },
    cancelPartlyRead(): void {
      state.setState({ partlyRead: null });
    },
    // The default answer: the record goes to a new file and the one it was read from stays whole.
    async saveAsForPartlyRead(): Promise<void> {
      if (!state.getState().partlyRead) return;
      state.setState({ partlyRead: null });
      try {
        await saveAsSteps();
      } catch (error) {
        deps.log.error(`Failed to save file dialog: ${errorText(error)}`);
      }
    },
    // The user's word that the record may replace the file: the mark goes, then the save runs.
    async overwritePartlyRead(): Promise<void> {
      const pending = state.getState().partlyRead;
      if (!pending) return;
      state.setState({ partlyRead: null });
      try {
        const dropped = await deps.commands.dropPartlyReadMark();
        if (dropped.status !== "ok") {
          deps.log.error(`Failed to drop the partly-read mark: ${errorText(dropped.error)}`);
          deps.toasts.file.saveFailedWith(errorDescription(dropped.error));
          return;
        }
        await overwriteSteps(pending.path);
      } catch (error) {
        deps.log.error(`Failed to save file: ${errorText(error)}`);
      }
    },
    cancelDiscardEdit(): void {
      state.setState({ discardEdit: null });
    },
    async confirmDiscardEdit(): Promise<void> {
      const pending = state.getState().discardEdit;
      if (!pending) return;
      state.setState({ discardEdit: null });
      await pending.action();
    },
  };
}

export type FileActions = ReturnType<typeof createFileActions>;
