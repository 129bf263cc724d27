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

type Kind = "KifuEdit" | "Analysis" | "Game";
type Bodies = Partial<Record<Kind, { workspace: WorkspaceSnapshot }>>;

// The kind and the workspace of a session whose workspace is a record's (revisions count its changes).
function recordWorkspaceOf(active: ActiveSessionSnapshot | undefined): { kind: Kind; workspace: WorkspaceSnapshot } | null {
  if (!active) return null;
  for (const kind of ["KifuEdit", "Analysis", "Game"] as const) {
    if (kind in active) return { kind, workspace: (active as Bodies)[kind]!.workspace };
  }
  return null;
}

// A snapshot of the same record at the same revision holds the same tree, and, on the same line,
// the same move list: a step only moves the current node. The shown objects are kept then, so
// that the list's rows, the tree diagram's layout and the graph (all derived from them) see no
// change; the backend sends a new record or an edit with a new revision (a new record also has new
// node ids; a start position edited in between changes the tree's size).
function withKeptLists(previous: WorkspaceSnapshot, next: WorkspaceSnapshot): WorkspaceSnapshot {
  if (previous.kifu_revision !== next.kifu_revision) return next;
  const [oldTree, newTree] = [previous.move_tree, next.move_tree];
  // The text reader hands over the very objects it kept; counting the keys of a long record's tree
  // would cost more than the rest of a step.
  const sameTree =
    oldTree !== undefined &&
    newTree !== undefined &&
    oldTree.root_id === newTree.root_id &&
    (oldTree.nodes === newTree.nodes || Object.keys(oldTree.nodes).length === Object.keys(newTree.nodes).length);
  const [oldItems, newItems] = [previous.move_list?.items, next.move_list?.items];
  const sameLine =
    sameTree &&
    oldItems !== undefined &&
    newItems !== undefined &&
    oldItems.length === newItems.length &&
    oldItems[0]?.node_id === newItems[0]?.node_id &&
    oldItems[oldItems.length - 1]?.node_id === newItems[newItems.length - 1]?.node_id;
  if (!sameTree) return next;
  return {
    ...next,
    move_tree: { ...newTree, nodes: oldTree.nodes },
    move_list: sameLine ? { ...next.move_list, items: oldItems } : next.move_list,
  };
}

function withKeptSession(stored: SessionSnapshot | undefined, session: SessionSnapshot): SessionSnapshot {
  const before = recordWorkspaceOf(stored?.active);
  const after = recordWorkspaceOf(session.active);
  if (!before || !after || before.kind !== after.kind) return session;
  const workspace = withKeptLists(before.workspace, after.workspace);
  if (workspace === after.workspace) return session;
  const body = (session.active as Bodies)[after.kind];
  return { ...session, active: { [after.kind]: { ...body, workspace } } as unknown as ActiveSessionSnapshot };
}

// While a review runs the backend sends kifu-edit snapshots without analyses (the interface keeps
// its own copy current from the review reports), so such a snapshot keeps the analyses shown so far.
export function withSession(snapshot: AppSnapshot, arrived: SessionSnapshot): AppSnapshot {
  const session = withKeptSession(snapshot.session, arrived);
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
