import { describe, expect, it } from "vitest";
import type { ActiveSessionSnapshot, AppSnapshot } from "../generated/commands";
import { selectMoveList, selectMoveTree } from "./selectors";
import { withSession } from "./sessionMerge";
import { appSnapshot, session, workspace } from "./testSnapshots";

// A record's workspace: the tree's nodes by id, the line as its ids, the current row.
function recordWorkspace(kind: "KifuEdit" | "Game", revision: number, line: string[], current: number, nodes: string[], root = "root") {
  const ws = workspace({}, {
    kifu_revision: revision,
    move_tree: {
      root_id: root,
      current_id: line[current],
      nodes: Object.fromEntries(nodes.map((id) => [id, { id, move_text: id, children: [], comment: null }])),
    },
    move_list: { current_index: current, items: line.map((node_id, ply) => ({ node_id, ply, sibling_ids: [] })) },
  });
  const body = kind === "KifuEdit" ? { workspace: ws, review: null } : { workspace: ws };
  return { [kind]: body } as unknown as ActiveSessionSnapshot;
}

const shownOf = (snapshot: AppSnapshot) => ({
  list: selectMoveList({ snapshot } as never),
  tree: selectMoveTree({ snapshot } as never),
});

const mainLine = ["root", "a", "b"];
const allNodes = ["root", "a", "b", "c"];

describe("withSession keeps the move list and the tree of an unchanged record", () => {
  it.each([
    ["a step along the line keeps both", recordWorkspace("KifuEdit", 3, mainLine, 2, allNodes), true, true],
    ["a step into another line keeps the tree only", recordWorkspace("KifuEdit", 3, ["root", "a", "c"], 2, allNodes), true, false],
    ["a new revision keeps neither", recordWorkspace("KifuEdit", 4, mainLine, 2, allNodes), false, false],
    ["another record keeps neither", recordWorkspace("KifuEdit", 3, mainLine, 2, allNodes, "other"), false, false],
    ["a tree of another size keeps neither", recordWorkspace("KifuEdit", 3, mainLine, 2, ["root", "a", "b"]), false, false],
    ["another kind of session keeps neither", recordWorkspace("Game", 3, mainLine, 2, allNodes), false, false],
  ])("%s", (_what, next, treeKept, listKept) => {
    const before = appSnapshot(recordWorkspace("KifuEdit", 3, mainLine, 1, allNodes));
    const after = withSession(before, session(next));
    const old = shownOf(before);
    const now = shownOf(after);
    expect(now.tree!.nodes === old.tree!.nodes).toBe(treeKept);
    expect(now.list!.items === old.list!.items).toBe(listKept);
    // What is shown is always the arrived snapshot's content, the current node included.
    expect(now.list!.current_index).toBe(2);
    expect(now.tree!.current_id).toBe(now.list!.items[2].node_id);
    expect(Object.keys(now.tree!.nodes).sort()).toEqual(Object.keys(shownOf(appSnapshot(next)).tree!.nodes).sort());
    expect(now.list!.items.map((item) => item.node_id)).toEqual(
      shownOf(appSnapshot(next)).list!.items.map((item) => item.node_id),
    );
  });
});
