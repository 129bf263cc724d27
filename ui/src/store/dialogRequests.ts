import { create } from "zustand";

// Dialogs that one view asks for and another view shows. The File menu's "棋譜情報" opens the game
// information dialog through `gameInfoDialogStore`; the dialog, wherever it is mounted, shows while
// `open` holds and calls `hide` when it closes.
export interface DialogRequest {
  open: boolean;
  show(): void;
  hide(): void;
}

export const gameInfoDialogStore = create<DialogRequest>()((set) => ({
  open: false,
  show: () => set({ open: true }),
  hide: () => set({ open: false }),
}));
