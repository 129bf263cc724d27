import { create } from "zustand";

// Whether the settings dialog is open and the page it opens on. The title bar opens it on the
// general page; the review panel opens it on the engine page.

export type SettingsSection = "general" | "design" | "engine" | "advanced";

export interface SettingsDialogStore {
  open: boolean;
  initialSection: SettingsSection;
  openSettings(section?: SettingsSection): void;
  setOpen(open: boolean): void;
}

export const createSettingsDialogStore = () =>
  create<SettingsDialogStore>()((set) => ({
    open: false,
    initialSection: "general",
    openSettings: (section = "general") => set({ open: true, initialSection: section }),
    setOpen: (open) => set({ open }),
  }));

export const settingsDialogStore = createSettingsDialogStore();
