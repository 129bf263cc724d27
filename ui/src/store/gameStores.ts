import { create } from "zustand";
import type { GameEnd } from "../generated/commands";

// The title bar's "対" opens the game dialog through `gameDialogStore`.
export const gameDialogStore = create<{ open: boolean; show(): void; hide(): void }>()((set) => ({
  open: false,
  show: () => set({ open: true }),
  hide: () => set({ open: false }),
}));

// The end of the game the panel showed, until its dialog is closed. It lives outside the panel: an
// abort takes the backend back to record editing at once, which removes the panel before the user
// has read how the game ended.
export const gameEndStore = create<{ end: GameEnd | null; show(end: GameEnd): void; close(): void }>()((set) => ({
  end: null,
  show: (end) => set({ end }),
  close: () => set({ end: null }),
}));
