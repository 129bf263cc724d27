import type {
  ActiveSessionSnapshot,
  AnalysisSessionSnapshot,
  GameSessionSnapshot,
  NodeAnalysis,
  PositionValidationError,
  ReviewState,
  SessionSnapshot,
  SessionType,
  WorkspaceSnapshot,
} from "../generated/commands";
import type { AppStoreState } from "./appStore";

// Derived values that components select. Each answers the same object while its source is
// unchanged, and one shared constant where the source is missing, so a selecting component is
// redrawn only when its value really changes.

type S = AppStoreState;

const NO_NODES: { [nodeId: string]: never } = Object.freeze({});
const NO_ANALYSES: { [nodeId: string]: NodeAnalysis } = Object.freeze({});
const NO_VALIDATION_ERRORS: PositionValidationError[] = Object.freeze([]) as unknown as PositionValidationError[];

export function workspaceOf(active: ActiveSessionSnapshot | null | undefined): WorkspaceSnapshot | null {
  if (!active) return null;
  if ("KifuEdit" in active) return active.KifuEdit.workspace;
  if ("StartPositionEdit" in active) return active.StartPositionEdit.workspace;
  if ("Analysis" in active) return active.Analysis.workspace;
  if ("Game" in active) return active.Game.workspace;
  return null;
}

export function sessionTypeOf(active: ActiveSessionSnapshot | null | undefined): SessionType | null {
  if (!active) return null;
  for (const kind of ["KifuEdit", "StartPositionEdit", "Analysis", "Game"] as const) if (kind in active) return kind;
  return null;
}

export const selectActiveWorkspace = (s: S) => workspaceOf(s.snapshot?.session?.active);
export const selectBoard = (s: S) => selectActiveWorkspace(s)?.board ?? null;
export const selectKifu = (s: S) => selectActiveWorkspace(s)?.kifu ?? null;
export const selectMoveList = (s: S) => selectActiveWorkspace(s)?.move_list ?? null;
export const selectMoveListItems = (s: S) => selectMoveList(s)?.items ?? null;
export const selectCurrentIndex = (s: S) => Number(selectMoveList(s)?.current_index ?? 0);
export const selectMoveTree = (s: S) => selectActiveWorkspace(s)?.move_tree ?? null;
export const selectMoveTreeNodes = (s: S) => selectMoveTree(s)?.nodes ?? NO_NODES;
export const selectIsFlipped = (s: S) => selectActiveWorkspace(s)?.is_flipped ?? false;
export const selectIsOnMainline = (s: S) => selectActiveWorkspace(s)?.is_on_mainline ?? true;
export const selectTurn = (s: S) => selectActiveWorkspace(s)?.turn ?? null;
export const selectLastMove = (s: S) => selectActiveWorkspace(s)?.last_move ?? null;
// Which record is shown: its tree's root changes with every record opened or made.
export const selectRecordKey = (s: S) => selectMoveTree(s)?.root_id ?? null;
export const selectCurrentNodeId = (s: S) => selectMoveTree(s)?.current_id ?? null;
export const selectChanged = (s: S) => selectActiveWorkspace(s)?.changed ?? false;
export const selectKifuRevision = (s: S) => selectActiveWorkspace(s)?.kifu_revision ?? 0;
export const selectNodeAnalyses = (s: S) => selectKifu(s)?.node_analyses ?? NO_ANALYSES;
export const selectCurrentComment = (s: S) => selectActiveWorkspace(s)?.current_comment ?? "";

export const selectSessionType = (s: S) => sessionTypeOf(s.snapshot?.session?.active);
export const selectValidationErrors = (s: S): PositionValidationError[] => {
  const active = s.snapshot?.session?.active;
  return active && "StartPositionEdit" in active ? active.StartPositionEdit.validation_errors : NO_VALIDATION_ERRORS;
};
export const selectGame = (s: S): GameSessionSnapshot | null => {
  const active = s.snapshot?.session?.active;
  return active && "Game" in active ? active.Game : null;
};
export const selectAnalysis = (s: S): AnalysisSessionSnapshot | null => {
  const active = s.snapshot?.session?.active;
  return active && "Analysis" in active ? active.Analysis : null;
};
export const selectReview = (s: S): ReviewState | null => {
  const active = s.snapshot?.session?.active;
  return active && "KifuEdit" in active ? active.KifuEdit.review : null;
};

export const selectFile = (s: S) => s.snapshot?.file ?? null;
export const selectExplorer = (s: S) => s.snapshot?.explorer ?? null;
export const selectExplorerRoot = (s: S) => selectExplorer(s)?.root ?? null;
export const selectExplorerTree = (s: S) => selectExplorer(s)?.tree ?? null;
export const selectExplorerScanState = (s: S) => selectExplorer(s)?.scan_state ?? "Idle";
export const selectExplorerSort = (s: S) => selectExplorer(s)?.sort_type ?? "NameAsc";

export const selectBuiltinLevels = (s: S) => s.snapshot?.board_design?.builtin_levels ?? null;
export const selectShowBoardNumbers = (s: S) => s.snapshot?.board_design?.show_board_numbers ?? true;
export const selectShowWinRateBar = (s: S) => s.snapshot?.board_design?.show_win_rate_bar ?? true;
export const selectArrowDisplayMode = (s: S) => s.snapshot?.board_design?.arrow?.display_mode ?? "All";

export const selectAnimationEnabled = (s: S) => s.snapshot?.display_settings?.animation_enabled ?? true;
export const selectAnimationDuration = (s: S) => s.snapshot?.display_settings?.animation_duration ?? 0.15;

export const selectAdvancedMode = (s: S) => s.snapshot?.advanced_settings?.advanced_mode ?? false;
export const selectLogLevel = (s: S) => s.snapshot?.advanced_settings?.log_level ?? "Info";
export const selectWinRateConstant = (s: S) => s.snapshot?.advanced_settings?.win_rate_constant ?? 600;

export type EvaluationThresholds = { even: number; advantage: number; superior: number };

// Built again only when one of its three values changes.
export const selectEvaluationThresholds = (() => {
  let last: EvaluationThresholds = { even: 300, advantage: 800, superior: 1500 };
  return (s: S): EvaluationThresholds => {
    const settings = s.snapshot?.advanced_settings;
    const even = settings?.threshold_even ?? 300;
    const advantage = settings?.threshold_advantage ?? 800;
    const superior = settings?.threshold_superior ?? 1500;
    if (last.even !== even || last.advantage !== advantage || last.superior !== superior) {
      last = { even, advantage, superior };
    }
    return last;
  };
})();

export const selectConfirmAnalysisOverwrite = (s: S) => s.snapshot?.file?.confirm_analysis_overwrite ?? false;

export const selectSidebarRatio = (s: S) => s.snapshot?.layout_prefs?.sidebar_ratio ?? null;
export const selectBoardPaneSplitRatio = (s: S) => s.snapshot?.layout_prefs?.board_pane_split_ratio ?? null;
export const selectGraphExpanded = (s: S) => s.snapshot?.layout_prefs?.graph_expanded ?? null;
export const selectGraphPanelSplitRatio = (s: S) => s.snapshot?.layout_prefs?.graph_panel_split_ratio ?? null;
export const selectDiagramExpanded = (s: S) => s.snapshot?.layout_prefs?.diagram_expanded ?? null;
export const selectDiagramPanelSplitRatio = (s: S) => s.snapshot?.layout_prefs?.diagram_panel_split_ratio ?? null;

export function isSessionChanged(session: SessionSnapshot | null | undefined): boolean {
  return workspaceOf(session?.active)?.changed ?? false;
}

export function isReviewActive(review: ReviewState | null | undefined): boolean {
  if (!review) return false;
  const phase = review.phase;
  return phase !== "Stopped" && !(typeof phase === "object" && "Error" in phase);
}
