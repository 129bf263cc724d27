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

// The parts of a long record that are kept by identity or replaced whole: comparing ten thousand
// nodes or items would cost more than the step itself.
const COMPARED_WHOLE = new Set(["items", "nodes"]);

// `next` with every part that equals the same part of `previous` replaced by that part (`previous`
// itself where all is equal). Every answer is parsed into new objects, and a step changes only the
// board, the current node and what follows from them: the record's settings, its analyses and the
// review keep their objects, so that the components reading them are not drawn again.
export function keptWhereEqual<T>(previous: unknown, next: T): T {
  if (previous === next || typeof previous !== "object" || typeof next !== "object" || previous === null || next === null) {
    return next;
  }
  if (Array.isArray(next)) {
    if (!Array.isArray(previous)) return next;
    let same = previous.length === next.length;
    const parts = next.map((part: unknown, i) => {
      const kept = keptWhereEqual(previous[i], part);
      if (kept !== previous[i]) same = false;
      return kept;
    });
    return (same ? previous : parts) as T;
  }
  if (Array.isArray(previous)) return next;
  const before = previous as Record<string, unknown>;
  const keys = Object.keys(next);
  let same = keys.length === Object.keys(before).length;
  const parts: Record<string, unknown> = {};
  for (const key of keys) {
    const part = (next as Record<string, unknown>)[key];
    const kept = COMPARED_WHOLE.has(key) ? part : keptWhereEqual(before[key], part);
    if (kept !== before[key] || !(key in before)) same = false;
    parts[key] = kept;
  }
  return (same ? previous : parts) as T;
}

// While a review runs the backend sends kifu-edit snapshots without analyses (the interface keeps
// its own copy current from the review reports), so such a snapshot keeps the analyses shown so far.
function mergedSession(stored: SessionSnapshot | undefined, arrived: SessionSnapshot): SessionSnapshot {
  const session = withKeptSession(stored, arrived);
  const before = kifuEditOf(stored?.active);
  const next = kifuEditOf(session.active);
  if (before && next && next.review !== null && Object.keys(next.workspace.kifu.node_analyses).length === 0) {
    const kept = withAnalyses(next.workspace, before.workspace.kifu.node_analyses);
    return { ...session, active: { KifuEdit: { ...next, workspace: kept } } };
  }
  return session;
}

export function withSession(snapshot: AppSnapshot, arrived: SessionSnapshot): AppSnapshot {
  const session = keptWhereEqual(snapshot.session, mergedSession(snapshot.session, arrived));
  return session === snapshot.session ? snapshot : { ...snapshot, session };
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
