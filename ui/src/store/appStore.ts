import { create } from "zustand";
import type {
  AdvancedSettings,
  AppSnapshot,
  BoardDesignSettings,
  DisplaySettings,
  EngineProfilesSnapshot,
  ExplorerSnapshot,
  FileState,
  LayoutPrefs,
  ReviewProgressSnapshot,
  SessionSnapshot,
} from "../generated/commands";
import { withKifuEdit, withReviewProgress, withSession, withoutNodeAnalyses } from "./sessionMerge";

export type ClipboardOperation = "copy" | "cut";

export interface AppStoreState {
  snapshot: AppSnapshot | null;
  isInitialized: boolean;
  clipboardItems: string[];
  clipboardOperation: ClipboardOperation | null;
  selectedPaths: string[];
  lastSelectedPath: string | null;
  creatingFolderIn: string | null;
  creatingKifuIn: string | null;
  evalDisplayVisible: boolean;
}

export interface AppStoreActions {
  initialize(snapshot: AppSnapshot): void;
  updateSession(session: SessionSnapshot): void;
  updateReviewProgress(report: ReviewProgressSnapshot): void;
  clearNodeAnalysesCache(): void;
  updateLayoutPrefs(fields: Partial<LayoutPrefs>): void;
  updateBoardDesign(slice: BoardDesignSettings): void;
  updateEngineProfiles(slice: EngineProfilesSnapshot): void;
  updateFile(slice: FileState): void;
  updateExplorer(slice: ExplorerSnapshot): void;
  updateDisplaySettings(slice: DisplaySettings): void;
  updateAdvancedSettings(slice: AdvancedSettings): void;
  setClipboard(paths: string[], operation: ClipboardOperation): void;
  clearClipboard(): void;
  setSelectedPaths(paths: string[]): void;
  toggleSelection(path: string): void;
  selectRange(from: string, to: string, orderedPaths: string[]): void;
  clearSelection(): void;
  startCreatingFolder(path: string): void;
  cancelCreatingFolder(): void;
  startCreatingKifu(path: string): void;
  cancelCreatingKifu(): void;
  setEvalDisplayVisible(visible: boolean): void;
}

export type AppStore = AppStoreState & AppStoreActions;

export const initialAppState: AppStoreState = {
  snapshot: null,
  isInitialized: false,
  clipboardItems: [],
  clipboardOperation: null,
  selectedPaths: [],
  lastSelectedPath: null,
  creatingFolderIn: null,
  creatingKifuIn: null,
  evalDisplayVisible: true,
};

// The store of everything the interface shows. Each action builds new objects only along the path
// it changes, so readers of untouched slices keep the objects they had and are not redrawn.
export function createAppStore() {
  return create<AppStore>()((set) => {
    // An update that arrives before the first snapshot is dropped.
    const onSnapshot = (change: (snapshot: AppSnapshot) => AppSnapshot) =>
      set((state) => {
        if (!state.snapshot) return {};
        const next = change(state.snapshot);
        return next === state.snapshot ? {} : { snapshot: next };
      });
    const replace =
      <K extends keyof AppSnapshot>(key: K) =>
      (slice: AppSnapshot[K]) =>
        onSnapshot((snapshot) => ({ ...snapshot, [key]: slice }));

    return {
      ...initialAppState,
      initialize: (snapshot) => set({ snapshot, isInitialized: true }),
      updateSession: (session) => onSnapshot((snapshot) => withSession(snapshot, session)),
      updateReviewProgress: (report) => onSnapshot((snapshot) => withReviewProgress(snapshot, report)),
      clearNodeAnalysesCache: () => onSnapshot((snapshot) => withKifuEdit(snapshot, withoutNodeAnalyses)),
      updateLayoutPrefs: (fields) =>
        onSnapshot((snapshot) => ({ ...snapshot, layout_prefs: { ...snapshot.layout_prefs, ...fields } })),
      updateBoardDesign: replace("board_design"),
      updateEngineProfiles: replace("engine_profiles"),
      updateFile: replace("file"),
      updateExplorer: replace("explorer"),
      updateDisplaySettings: replace("display_settings"),
      updateAdvancedSettings: replace("advanced_settings"),
      setClipboard: (paths, operation) => set({ clipboardItems: paths, clipboardOperation: operation }),
      clearClipboard: () => set({ clipboardItems: [], clipboardOperation: null }),
      setSelectedPaths: (paths) => set({ selectedPaths: paths, lastSelectedPath: paths.at(-1) ?? null }),
      toggleSelection: (path) =>
        set((state) => ({
          selectedPaths: state.selectedPaths.includes(path)
            ? state.selectedPaths.filter((selected) => selected !== path)
            : [...state.selectedPaths, path],
          lastSelectedPath: path,
        })),
      selectRange: (from, to, orderedPaths) =>
        set(() => {
          const a = orderedPaths.indexOf(from);
          const b = orderedPaths.indexOf(to);
          if (a < 0 || b < 0) return {};
          return { selectedPaths: orderedPaths.slice(Math.min(a, b), Math.max(a, b) + 1) };
        }),
      clearSelection: () => set({ selectedPaths: [], lastSelectedPath: null }),
      startCreatingFolder: (path) => set({ creatingFolderIn: path }),
      cancelCreatingFolder: () => set({ creatingFolderIn: null }),
      startCreatingKifu: (path) => set({ creatingKifuIn: path }),
      cancelCreatingKifu: () => set({ creatingKifuIn: null }),
      setEvalDisplayVisible: (visible) => set({ evalDisplayVisible: visible }),
    };
  });
}

export type AppStoreHook = ReturnType<typeof createAppStore>;

export const appStore = createAppStore();
