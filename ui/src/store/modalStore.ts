import { create } from "zustand";

// The dialogs open now, back to front: the last one is in front and takes the keys. A dialog
// enters in front of those open before it, unless they rank higher (a game's end stays in front of
// the game dialog that opens right after it). Each enters with its own id and leaves with it, so
// one that closes out of order never takes another's place.
export interface ModalLayer {
  id: string;
  rank: number;
}
export interface ModalStore {
  layers: readonly ModalLayer[];
  modalCount: number;
  enterModal(id: string, rank?: number): void;
  leaveModal(id: string): void;
}

export const frontModal = (s: Pick<ModalStore, "layers">): string | undefined => s.layers[s.layers.length - 1]?.id;

export const createModalStore = () =>
  create<ModalStore>()((set) => ({
    layers: [],
    modalCount: 0,
    enterModal: (id, rank = 0) =>
      set((s) => {
        if (s.layers.some((layer) => layer.id === id)) return s;
        const above = s.layers.findIndex((layer) => layer.rank > rank);
        const at = above < 0 ? s.layers.length : above;
        const layers = [...s.layers.slice(0, at), { id, rank }, ...s.layers.slice(at)];
        return { layers, modalCount: layers.length };
      }),
    leaveModal: (id) =>
      set((s) => {
        if (!s.layers.some((layer) => layer.id === id)) return s;
        const layers = s.layers.filter((layer) => layer.id !== id);
        return { layers, modalCount: layers.length };
      }),
  }));

export const modalStore = createModalStore();

// True while a dialog is open or an open menu or list box is in the document: window-wide keys and
// the wheel then do nothing.
export function isOverlayOpen(doc: Pick<Document, "querySelector"> | undefined = globalThis.document): boolean {
  if (modalStore.getState().modalCount > 0) return true;
  return !!doc?.querySelector('[role="menu"][data-state="open"], [role="listbox"][data-state="open"]');
}
