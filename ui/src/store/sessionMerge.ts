import type {
  ActiveSessionSnapshot,
  AppSnapshot,
  NodeAnalysis,
  ReviewProgressSnapshot,
  ReviewState,
  SessionSnapshot,
  WorkspaceSnapshot,
} from "../generated/commands";

type KifuEdit = { workspace: WorkspaceSnapshot; review: ReviewState | null };
type Analyses = { [nodeId: string]: NodeAnalysis };

function kifuEditOf(active: ActiveSessionSnapshot | undefined): KifuEdit | null {
  return active && "KifuEdit" in active ? active.KifuEdit : null;
}

function withAnalyses(workspace: WorkspaceSnapshot, node_analyses: Analyses): WorkspaceSnapshot {
  return { ...workspace, kifu: { ...workspace.kifu, node_analyses } };
}

// While a review runs the backend sends kifu-edit snapshots without analyses (the interface keeps
// its own copy current from the review reports), so such a snapshot keeps the analyses shown so far.
export function withSession(snapshot: AppSnapshot, session: SessionSnapshot): AppSnapshot {
  const stored = kifuEditOf(snapshot.session?.active);
  const next = kifuEditOf(session.active);
  if (
    stored &&
    next &&
    next.review !== null &&
    Object.keys(next.workspace.kifu.node_analyses).length === 0
  ) {
    const kept = withAnalyses(next.workspace, stored.workspace.kifu.node_analyses);
    return { ...snapshot, session: { ...session, active: { KifuEdit: { ...next, workspace: kept } } } };
  }
  return { ...snapshot, session };
}

// Applies `change` to the active kifu-edit session; any other session is left as it is.
export function withKifuEdit(snapshot: AppSnapshot, change: (session: KifuEdit) => KifuEdit): AppSnapshot {
  const stored = kifuEditOf(snapshot.session?.active);
  if (!stored) return snapshot;
  return { ...snapshot, session: { ...snapshot.session, active: { KifuEdit: change(stored) } } };
}

export function withoutNodeAnalyses(session: KifuEdit): KifuEdit {
  return { ...session, workspace: withAnalyses(session.workspace, {}) };
}

export function withReviewProgress(snapshot: AppSnapshot, report: ReviewProgressSnapshot): AppSnapshot {
  return withKifuEdit(snapshot, (session) => {
    let analyses = session.workspace.kifu.node_analyses;
    if (report.current_node_analysis) {
      const entry: NodeAnalysis = {
        Review: { profile_name: report.profile_name, search_info: report.current_node_analysis },
      };
      analyses = { ...analyses, [report.current_node_id]: entry };
    }
    return {
      ...session,
      review: report.review,
      workspace: analyses === session.workspace.kifu.node_analyses ? session.workspace : withAnalyses(session.workspace, analyses),
    };
  });
}
