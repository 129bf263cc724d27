import { create } from "zustand";

// The number of dialogs open now; the two dialog frames count themselves in and out.
export interface ModalStore {
  modalCount: number;
  incrementModal(): void;
  decrementModal(): void;
}

export const createModalStore = () =>
  create<ModalStore>()((set) => ({
    modalCount: 0,
    incrementModal: () => set((s) => ({ modalCount: s.modalCount + 1 })),
    decrementModal: () => set((s) => ({ modalCount: Math.max(0, s.modalCount - 1) })),
  }));

export const modalStore = createModalStore();

// True while a dialog is open or an open menu or list box is in the document: window-wide keys and
// the wheel then do nothing.
export function isOverlayOpen(doc: Pick<Document, "querySelector"> | undefined = globalThis.document): boolean {
  if (modalStore.getState().modalCount > 0) return true;
  return !!doc?.querySelector('[role="menu"][data-state="open"], [role="listbox"][data-state="open"]');
}
