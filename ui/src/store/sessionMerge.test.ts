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

describe("withSession keeps every part the arrived snapshot leaves equal", () => {
  // A step as the page receives it: every object parsed anew, the board and the current node changed.
  const arrival = (current: number, boardRow: number[]) => {
    const next = recordWorkspace("KifuEdit", 3, mainLine, current, allNodes);
    const ws = (next as { KifuEdit: { workspace: Record<string, unknown> } }).KifuEdit.workspace;
    ws.kifu = { node_analyses: { a: { Review: { profile_name: "A", search_info: { depth: 9 } } } }, game_info: { black: "先手" } };
    ws.board = { pieces_on_board: [boardRow, [7, 8]], black_hand: [] };
    return JSON.parse(JSON.stringify(session(next))) as ReturnType<typeof session>;
  };
  const workspaceOf = (snapshot: AppSnapshot) => (snapshot.session.active as { KifuEdit: { workspace: Record<string, unknown> } }).KifuEdit.workspace;

  it("keeps the record's settings and analyses, and each unchanged row of the board, over a step", () => {
    const before = withSession(appSnapshot(), arrival(1, [1, 2]));
    const after = withSession(before, arrival(2, [1, 3]));
    const [old, now] = [workspaceOf(before), workspaceOf(after)];
    expect(now.kifu).toBe(old.kifu);
    expect(now.board).not.toBe(old.board);
    const [oldBoard, newBoard] = [old.board as { pieces_on_board: unknown[] }, now.board as { pieces_on_board: unknown[] }];
    expect(newBoard.pieces_on_board[1]).toBe(oldBoard.pieces_on_board[1]);
    expect(newBoard.pieces_on_board[0]).toEqual([1, 3]);
    expect((now.move_tree as { current_id: string }).current_id).toBe("b");
  });

  it("answers the very snapshot shown for an arrival equal to it", () => {
    const before = withSession(appSnapshot(), arrival(1, [1, 2]));
    expect(withSession(before, arrival(1, [1, 2]))).toBe(before);
  });

  it.each([
    ["an item more in an array", [1, 2, 4]],
    ["an item fewer", [1]],
  ])("takes a new array for %s", (_what, row) => {
    const before = withSession(appSnapshot(), arrival(1, [1, 2]));
    const after = withSession(before, arrival(1, row));
    expect((workspaceOf(after).board as { pieces_on_board: unknown[] }).pieces_on_board[0]).toEqual(row);
  });

  it("takes a new object for a part that lost a key", () => {
    const before = withSession(appSnapshot(), arrival(1, [1, 2]));
    const next = arrival(1, [1, 2]);
    delete (next.active as { KifuEdit: { workspace: { kifu: { game_info: Record<string, unknown> } } } }).KifuEdit.workspace.kifu.game_info.black;
    const after = withSession(before, next);
    expect((workspaceOf(after).kifu as { game_info: object }).game_info).toEqual({});
  });
});
