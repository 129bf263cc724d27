import { describe, expect, it, vi } from "vitest";
import { AnswerText } from "../answerText";
import type { SessionSnapshot } from "../generated/commands";
import { workspaceOf } from "./selectors";
import { createSessionTextReader } from "./sessionText";

// A kifu-edit session's text with its fields in the backend's order: the kifu, the board, the move
// list (items, current index), the tree (root, nodes, current node), then the rest.
function sessionText({ line = ["r", "a", "b"], current = 1, comment = null as string | null, revision = 1 } = {}) {
  const items = line.map((node_id, ply) => ({ node_id, sibling_ids: [], ply, time: {}, is_game_end: false }));
  const nodes = Object.fromEntries(
    line.map((id, ply) => [id, { id, move_text: ply ? `m${ply}` : null, children: line.slice(ply + 1, ply + 2), comment }]),
  );
  const workspace = {
    kifu: { node_analyses: {}, game_info: { note: comment } },
    board: { squares: [] },
    move_list: { items, current_index: current },
    move_tree: { root_id: line[0], nodes, current_id: line[current] },
    turn: "Black",
    current_comment: comment,
    kifu_revision: revision,
  };
  return JSON.stringify({ settings: {}, active: { KifuEdit: { workspace, review: null } } });
}

const workspaceIn = (snapshot: SessionSnapshot) => workspaceOf(snapshot.active)!;

// `next` told from `base` as the browser shell tells it: the longest runs found in the base copied,
// the rest as new text.
function differenceOf(base: string, next: string): ([number, number] | string)[] {
  const parts: ([number, number] | string)[] = [];
  let fresh = "";
  for (let at = 0; at < next.length; ) {
    let best = { start: -1, length: 0 };
    for (let start = base.indexOf(next[at]); start >= 0; start = base.indexOf(next[at], start + 1)) {
      let length = 0;
      while (at + length < next.length && base[start + length] === next[at + length]) length++;
      if (length > best.length) best = { start, length };
    }
    if (best.length < 8) {
      fresh += next[at++];
      continue;
    }
    if (fresh) parts.push(fresh);
    fresh = "";
    parts.push([best.start, best.length]);
    at += best.length;
  }
  if (fresh) parts.push(fresh);
  return parts;
}

describe("the session text reader", () => {
  it("keeps the list and the tree of an answer that repeats their text, and reads the rest anew", async () => {
    const read = createSessionTextReader();
    const first = workspaceIn(await read(sessionText({ current: 1 })));
    const text = sessionText({ current: 2 });
    const second = workspaceIn(await read(text));
    expect(second.move_list.items).toBe(first.move_list.items);
    expect(second.move_tree.nodes).toBe(first.move_tree.nodes);
    expect(second).toEqual(workspaceIn(JSON.parse(text)));
  });

  it.each([
    ["a new move changes both", sessionText({ line: ["r", "a", "b", "c"] }), false, false],
    ["a comment changes the tree only", sessionText({ comment: "x" }), true, false],
    // Quoted, the keys it looks for cannot be taken for the document's own.
    [
      "a comment quoting the keys",
      sessionText({ comment: '"move_list":{"items":[],"current_index":0,"move_tree":{"root_id":"r","nodes":{}' }),
      true,
      false,
    ],
    ["an answer of another shape", JSON.stringify({ settings: {}, active: { Game: { workspace: { move_tree: { nodes: {}, root_id: "r" } } } } }), false, false],
    ["an answer without a workspace", JSON.stringify({ settings: {}, active: null }), false, false],
  ])("%s: read as a whole parse reads it", async (_what, text, itemsKept, nodesKept) => {
    const read = createSessionTextReader();
    const first = workspaceIn(await read(sessionText()));
    const next = await read(text);
    expect(next).toEqual(JSON.parse(text));
    const workspace = workspaceOf(next.active);
    expect(workspace?.move_list?.items === first.move_list.items).toBe(itemsKept);
    expect(workspace?.move_tree?.nodes === first.move_tree.nodes).toBe(nodesKept);
  });

  it("reads long parts in pieces, pausing between them, as a whole parse reads them", async () => {
    let pauses = 0;
    const read = createSessionTextReader({ pause: async () => void pauses++, pieceChars: 100 });
    const line = Array.from({ length: 40 }, (_, ply) => `n${ply}`);
    const text = sessionText({ line, current: 7, comment: ',{"node_id":"x"},"y":{"id":' });
    const [snapshot, again] = await Promise.all([read(text), read(sessionText({ line, current: 8, comment: ',{"node_id":"x"},"y":{"id":' }))]);
    expect(snapshot).toEqual(JSON.parse(text));
    expect(pauses).toBeGreaterThan(10);
    // The second read waited for the first and kept what it read.
    expect(workspaceIn(again).move_tree.nodes).toBe(workspaceIn(snapshot).move_tree.nodes);
  });

  it("finds the kept parts where a difference carried their text, without building the whole text", async () => {
    const read = createSessionTextReader();
    const firstText = sessionText({ current: 1 });
    const base = AnswerText.of(firstText);
    const first = workspaceIn(await read(base));
    // The next answer as the bridge takes up a difference: the changed middle anew, the rest copied.
    const nextText = sessionText({ current: 2 });
    const told = AnswerText.joined(base, differenceOf(firstText, nextText));
    const built = vi.spyOn(told, "toString");
    const second = workspaceIn(await read(told));
    expect(built).not.toHaveBeenCalled();
    expect(second.move_list.items).toBe(first.move_list.items);
    expect(second.move_tree.nodes).toBe(first.move_tree.nodes);
    expect(second).toEqual(workspaceIn(JSON.parse(nextText)));
  });

  it("reads an answer that came in pieces, and the next one told from it, without building either text", async () => {
    const read = createSessionTextReader({ pause: async () => undefined, pieceChars: 100 });
    const line = Array.from({ length: 40 }, (_, ply) => `n${ply}`);
    const firstText = sessionText({ line, current: 3 });
    const chunks = Array.from({ length: Math.ceil(firstText.length / 97) }, (_, k) => firstText.slice(k * 97, (k + 1) * 97));
    const first = AnswerText.ofPieces(chunks);
    const builtFirst = vi.spyOn(first, "toString");
    const snapshot = await read(first);
    expect(snapshot).toEqual(JSON.parse(firstText));
    const nextText = sessionText({ line, current: 4 });
    const told = AnswerText.joined(first, differenceOf(firstText, nextText));
    const builtNext = vi.spyOn(told, "toString");
    const next = workspaceIn(await read(told));
    expect(builtFirst).not.toHaveBeenCalled();
    expect(builtNext).not.toHaveBeenCalled();
    expect(next.move_list.items).toBe(workspaceIn(snapshot).move_list.items);
    expect(next.move_tree.nodes).toBe(workspaceIn(snapshot).move_tree.nodes);
    expect(next).toEqual(workspaceIn(JSON.parse(nextText)));
  });

  it("keeps nothing after an answer it read whole, and throws on one that is no JSON", async () => {
    const read = createSessionTextReader();
    const first = workspaceIn(await read(sessionText()));
    await read(JSON.stringify({ settings: {}, active: null }));
    expect(workspaceIn(await read(sessionText())).move_list.items).not.toBe(first.move_list.items);
    await expect(read(sessionText().slice(0, -1))).rejects.toThrow();
  });
});
