import { create } from "zustand";

export type ToastKind = "success" | "info" | "warning" | "error";
export type Toast = { id: number; kind: ToastKind; title: string; description?: string };

export const TOAST_DURATION_MS = 2500;
export const VISIBLE_TOASTS = 3;

export interface ToastStore {
  toasts: Toast[];
  show(kind: ToastKind, title: string, description?: string): void;
  dismiss(id: number): void;
}

// The toasts shown now, oldest first; each leaves after its 2,500 ms or when closed.
export function createToastStore(
  schedule: (run: () => void, ms: number) => unknown = (run, ms) => setTimeout(run, ms),
) {
  let nextId = 1;
  return create<ToastStore>()((set, get) => ({
    toasts: [],
    show(kind, title, description) {
      const toast: Toast = { id: nextId++, kind, title, ...(description ? { description } : {}) };
      set((s) => ({ toasts: [...s.toasts, toast] }));
      schedule(() => get().dismiss(toast.id), TOAST_DURATION_MS);
    },
    dismiss(id) {
      set((s) => (s.toasts.some((t) => t.id === id) ? { toasts: s.toasts.filter((t) => t.id !== id) } : {}));
    },
  }));
}

export const toastStore = createToastStore();
