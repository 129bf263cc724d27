import { useStore } from "zustand";
import { appStore } from "../../store/appStore";
import { autoSaveStore, pendingCommentStore } from "../../store/editStores";
import { selectChanged, selectFile, selectIsFlipped } from "../../store/selectors";
import type { TitleInputs } from "./windowTitle";

export function useTitleInputs(): TitleInputs {
  const file = useStore(appStore, selectFile);
  const changed = useStore(appStore, selectChanged);
  const flipped = useStore(appStore, selectIsFlipped);
  const autoSaveFailed = useStore(autoSaveStore, (s) => s.failed);
  const commentPending = useStore(pendingCommentStore, (s) => s.hasPending);
  return {
    currentPath: file?.current ?? null,
    changed,
    autoSaveEnabled: file?.auto_save_enabled ?? false,
    autoSaveFailed,
    commentPending,
    flipped,
  };
}
