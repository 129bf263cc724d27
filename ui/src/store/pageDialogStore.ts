import { create } from "zustand";

// The browser shell's stand-ins for the native dialogs: a file browser and a yes/no question, each
// answered through the promise its request returned.

// What the file browser chooses: a file to open, a file name to save to, or a folder.
export type PathMode = "open" | "save" | "folder";

export interface PathRequest {
  title: string;
  confirmLabel: string;
  mode: PathMode;
  // The filter's name and its extensions (lower case, no dot); none: every file.
  filterName: string | null;
  extensions: string[];
  // The folder shown first (the current file's, else the working folder); null: the home folder.
  startFolder: string | null;
  // What the name field starts with (Save As: the current record's name).
  initialName?: string;
}
export interface QuestionRequest {
  title: string;
  message: string;
}

type Pending =
  | { kind: "path"; request: PathRequest; resolve: (path: string | null) => void }
  | { kind: "question"; request: QuestionRequest; resolve: (yes: boolean) => void };

export interface PageDialogStore {
  pending: Pending | null;
  askPath(request: PathRequest): Promise<string | null>;
  askQuestion(request: QuestionRequest): Promise<boolean>;
  answerPath(path: string | null): void;
  answerQuestion(yes: boolean): void;
}

export const createPageDialogStore = () =>
  create<PageDialogStore>()((set, get) => {
    // A new request answers a pending one as cancelled, so no caller waits for ever.
    const cancelPending = () => {
      const pending = get().pending;
      if (pending?.kind === "path") pending.resolve(null);
      if (pending?.kind === "question") pending.resolve(false);
    };
    return {
      pending: null,
      askPath: (request) =>
        new Promise((resolve) => {
          cancelPending();
          set({ pending: { kind: "path", request, resolve } });
        }),
      askQuestion: (request) =>
        new Promise((resolve) => {
          cancelPending();
          set({ pending: { kind: "question", request, resolve } });
        }),
      answerPath: (path) => {
        const pending = get().pending;
        if (pending?.kind !== "path") return;
        set({ pending: null });
        const trimmed = path?.trim() ?? "";
        pending.resolve(trimmed === "" ? null : trimmed);
      },
      answerQuestion: (yes) => {
        const pending = get().pending;
        if (pending?.kind !== "question") return;
        set({ pending: null });
        pending.resolve(yes);
      },
    };
  });

export const pageDialogStore = createPageDialogStore();
