import type { MoveListItem, MoveTreeSnapshot, NodeAnalysis, SimpleTreeNode } from "../../generated/commands";

// Small records for the kifu views' tests, written as "parent: child child" lines.

export function tree(
  lines: string[],
  options: { current?: string; texts?: Record<string, string>; comments?: Record<string, string> } = {},
): MoveTreeSnapshot {
  const nodes: Record<string, SimpleTreeNode> = {};
  const ensure = (id: string) =>
    (nodes[id] ??= {
      id,
      move_text: id === "root" ? null : (options.texts?.[id] ?? `☗${id}`),
      children: [],
      comment: options.comments?.[id] ?? null,
    } as SimpleTreeNode);
  ensure("root");
  for (const line of lines) {
    const [parent, children] = line.split(":");
    const node = ensure(parent.trim());
    for (const child of children.trim().split(/\s+/).filter(Boolean)) {
      ensure(child);
      node.children.push(child);
    }
  }
  return { root_id: "root", nodes, current_id: options.current ?? "root" };
}

// A line of `count` moves after the start: root, m1, m2, …
export function chain(count: number, current = "root"): MoveTreeSnapshot {
  const lines = Array.from({ length: count }, (_, i) => `${i === 0 ? "root" : `m${i}`}: m${i + 1}`);
  return tree(lines, { current });
}

export function listItem(nodeId: string, ply: number, consumed: number | null = null, siblings: string[] = []): MoveListItem {
  return {
    node_id: nodeId,
    sibling_ids: siblings,
    ply,
    time: { consumed, black_remaining: null, white_remaining: null },
    is_game_end: false,
  };
}

const info = (score: [number, string] | null, terminal: unknown = null) =>
  ({ depth: 10, seldepth: null, currmove: null, nodes: null, nps: null, score, time: null, hashfull: null, pv: [], timestamp: 0, terminal }) as never;

export const reviewed = (profile: string, score: [number, string] | null, terminal: unknown = null): NodeAnalysis => ({
  Review: { profile_name: profile, search_info: info(score, terminal) },
});

export const played = (black: [number, string] | null | "none", white: [number, string] | null | "none"): NodeAnalysis => ({
  Game: {
    black: black === "none" ? null : { profile_name: "先手エンジン", search_info: info(black) },
    white: white === "none" ? null : { profile_name: "後手エンジン", search_info: info(white) },
  },
});
