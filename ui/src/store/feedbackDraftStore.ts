import { create } from "zustand";
import type { FeedbackKind } from "../generated/commands";
import type { FeedbackFormValues } from "../views/feedback/feedbackSchema";

// What was typed into the feedback form, kept while the dialog is closed (by Escape, キャンセル or a
// press elsewhere) so that reopening it loses nothing; a report that was sent leaves no draft.
export interface FeedbackDraft {
  step: "kind" | "form";
  kind: FeedbackKind;
  values: FeedbackFormValues;
}

export interface FeedbackDraftStore {
  draft: FeedbackDraft | null;
  keep(draft: FeedbackDraft): void;
  clear(): void;
}

export const createFeedbackDraftStore = () =>
  create<FeedbackDraftStore>()((set) => ({
    draft: null,
    keep: (draft) => set({ draft }),
    clear: () => set({ draft: null }),
  }));

export const feedbackDraftStore = createFeedbackDraftStore();
