import { create } from "zustand";

// Whether the last automatic save failed with no successful save since.
export interface AutoSaveStore {
  failed: boolean;
  setFailed(failed: boolean): void;
}
export const autoSaveStore = create<AutoSaveStore>()((set) => ({
  failed: false,
  setFailed: (failed) => set({ failed }),
}));

// Whether the comment editor holds text not yet sent to the backend.
export interface PendingCommentStore {
  hasPending: boolean;
  setHasPending(hasPending: boolean): void;
}
export const pendingCommentStore = create<PendingCommentStore>()((set) => ({
  hasPending: false,
  setHasPending: (hasPending) => set({ hasPending }),
}));

// Saving and closing first send every comment still being typed, so it is in the saved record.
export type CommentFlush = () => Promise<void>;

export function createCommentFlushRegistry() {
  const flushes = new Set<CommentFlush>();
  return {
    // Returns the function that removes it again.
    register(flush: CommentFlush): () => void {
      const entry: CommentFlush = () => flush();
      flushes.add(entry);
      return () => void flushes.delete(entry);
    },
    async flushAll(): Promise<void> {
      await Promise.all([...flushes].map((flush) => flush()));
    },
  };
}

const commentFlushes = createCommentFlushRegistry();
export const registerCommentFlush = commentFlushes.register;
export const flushPendingComments = commentFlushes.flushAll;
