import { create } from "zustand";

export type UpdaterPhase = "idle" | "checking" | "available" | "downloading" | "installing";
export type UpdateInfo = { version: string; currentVersion: string; notes: string | null };

export interface UpdaterState {
  phase: UpdaterPhase;
  dialogOpen: boolean;
  info: UpdateInfo | null;
  progress: number | null;
}

export interface UpdaterStore extends UpdaterState {
  startChecking(): void;
  setAvailable(info: UpdateInfo, options?: { openDialog?: boolean }): void;
  openDialog(): void;
  closeDialog(): void;
  reset(): void;
  startDownloading(): void;
  setProgress(percent: number): void;
  setInstalling(): void;
  failDownload(): void;
}

const initial: UpdaterState = { phase: "idle", dialogOpen: false, info: null, progress: null };

export const createUpdaterStore = () =>
  create<UpdaterStore>()((set) => ({
    ...initial,
    startChecking: () => set({ phase: "checking" }),
    setAvailable: (info, options) =>
      set({ phase: "available", info, dialogOpen: options?.openDialog ?? true, progress: null }),
    openDialog: () => set({ dialogOpen: true }),
    closeDialog: () => set({ dialogOpen: false }),
    reset: () => set(initial),
    startDownloading: () => set({ phase: "downloading", progress: null }),
    setProgress: (percent) => set({ progress: Math.min(100, Math.max(0, Math.round(percent))) }),
    setInstalling: () => set({ phase: "installing", progress: 100 }),
    failDownload: () => set({ phase: "available", progress: null }),
  }));

export const updaterStore = createUpdaterStore();
