import type {
  ActiveSessionSnapshot,
  AppSnapshot,
  EngineProfileEntry,
  EngineInfo,
  NodeAnalysis,
  ReviewState,
  SessionSnapshot,
} from "../generated/commands";

// Small snapshots for the unit tests: only the fields the code under test reads are filled in.

export function workspace(analyses: Record<string, NodeAnalysis> = {}, extra: Record<string, unknown> = {}) {
  return {
    kifu: { node_analyses: analyses, game_info: {} },
    move_tree: { root_id: "root", nodes: {}, current_id: "root" },
    changed: false,
    ...extra,
  } as unknown as import("../generated/commands").WorkspaceSnapshot;
}

export const analysis = (profile: string, depth: number): NodeAnalysis =>
  ({ Review: { profile_name: profile, search_info: { depth } } }) as unknown as NodeAnalysis;

export const review = (phase: ReviewState["phase"] = "Starting"): ReviewState =>
  ({ phase, settings: {}, target_node_id: null }) as unknown as ReviewState;

export function kifuEdit(analyses: Record<string, NodeAnalysis> = {}, reviewState: ReviewState | null = null) {
  return { KifuEdit: { workspace: workspace(analyses), review: reviewState } } as ActiveSessionSnapshot;
}

export function game(): ActiveSessionSnapshot {
  return { Game: { workspace: workspace() } } as unknown as ActiveSessionSnapshot;
}

export function session(active: ActiveSessionSnapshot): SessionSnapshot {
  return { settings: {}, active } as unknown as SessionSnapshot;
}

export function profile(id: string, name: string, info: EngineInfo, path: string | null = "/engines/x") {
  return { id, name, info, path, builtin: false, option_values: {}, option_warnings: {} } as EngineProfileEntry;
}

export function appSnapshot(active: ActiveSessionSnapshot = kifuEdit(), profiles: EngineProfileEntry[] = []) {
  return {
    session: session(active),
    board_design: {},
    engine_profiles: { profiles },
    file: { current: null, recent: { recent: [] }, auto_save_enabled: false, confirm_analysis_overwrite: false },
    layout_prefs: { sidebar_ratio: 0.3, board_pane_split_ratio: 0.6, graph_expanded: true },
    display_settings: { animation_enabled: true, animation_duration: 0.15, piece_sound_volume: 5 },
    explorer: null,
    advanced_settings: { advanced_mode: false, log_level: "Info" },
  } as unknown as AppSnapshot;
}
