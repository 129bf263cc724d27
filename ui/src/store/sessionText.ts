import type { MoveListItem, SessionSnapshot, SimpleTreeNode } from "../generated/commands";
import { workspaceOf } from "./selectors";

// The session snapshot read from its text, keeping what did not change. On a long record nearly all
// of the answer is the move tree's nodes and the move list's items, and a step or a selected square
// leaves both as they were: the backend writes the same text for them again. The reader keeps the
// text and the value of each from the answer before; where the new answer holds the same text, only
// the rest is parsed and the kept value is put in its place. A step on a ten-thousand-node record so
// parses a few kilobytes instead of three megabytes, and the store receives the very objects it
// shows already (so nothing derived from them is computed again).
//
// The parts are found by their keys in the order the backend writes them. Inside a JSON string every
// quote is escaped, so a key pattern with a bare quote can only match the document's own structure;
// whatever does not look as expected is parsed whole.

type Nodes = { [nodeId: string]: SimpleTreeNode };
type Kept<T> = { text: string; value: T };

const LIST_KEY = '"move_list":{"items":';
const LIST_END = ',"current_index":';
const TREE_KEY = '"move_tree":{"root_id":"';
const NODES_KEY = ',"nodes":';
const TREE_END = ',"current_id":';
// Put where a part was cut out; any value but one a part can hold.
const PLACEHOLDER = "0";

type Span = { start: number; end: number };

function listSpan(text: string): Span | null {
  const key = text.indexOf(LIST_KEY);
  if (key < 0) return null;
  const start = key + LIST_KEY.length;
  const end = text.indexOf(LIST_END, start);
  return end < 0 ? null : { start, end };
}

// The root's id is a string without escapes; the nodes follow it at once.
function nodesSpan(text: string, from: number): Span | null {
  const key = text.indexOf(TREE_KEY, from);
  if (key < 0) return null;
  const rootEnd = text.indexOf('"', key + TREE_KEY.length);
  if (rootEnd < 0 || !text.startsWith(NODES_KEY, rootEnd + 1)) return null;
  const start = rootEnd + 1 + NODES_KEY.length;
  const end = text.indexOf(TREE_END, start);
  return end < 0 ? null : { start, end };
}

function sameText(text: string, span: Span, kept: Kept<unknown> | null): boolean {
  return kept !== null && span.end - span.start === kept.text.length && text.startsWith(kept.text, span.start);
}

export function createSessionTextReader() {
  let items: Kept<MoveListItem[]> | null = null;
  let nodes: Kept<Nodes> | null = null;

  function readWhole(text: string): SessionSnapshot {
    items = null;
    nodes = null;
    return JSON.parse(text) as SessionSnapshot;
  }

  return function read(text: string): SessionSnapshot {
    const list = listSpan(text);
    const tree = list ? nodesSpan(text, list.end) : null;
    if (!list || !tree) return readWhole(text);
    const nextItems: Kept<MoveListItem[]> = sameText(text, list, items)
      ? items!
      : { text: text.slice(list.start, list.end), value: [] };
    const nextNodes: Kept<Nodes> = sameText(text, tree, nodes)
      ? nodes!
      : { text: text.slice(tree.start, tree.end), value: {} };
    let snapshot: SessionSnapshot;
    try {
      snapshot = JSON.parse(
        text.slice(0, list.start) +
          PLACEHOLDER +
          text.slice(list.end, tree.start) +
          PLACEHOLDER +
          text.slice(tree.end),
      ) as SessionSnapshot;
      if (nextItems !== items) nextItems.value = JSON.parse(nextItems.text) as MoveListItem[];
      if (nextNodes !== nodes) nextNodes.value = JSON.parse(nextNodes.text) as Nodes;
    } catch {
      return readWhole(text);
    }
    const workspace = workspaceOf(snapshot.active);
    // The placeholders must stand where the parts belong, or the keys were found somewhere else.
    if (
      !workspace ||
      (workspace.move_list?.items as unknown) !== Number(PLACEHOLDER) ||
      (workspace.move_tree?.nodes as unknown) !== Number(PLACEHOLDER)
    ) {
      return readWhole(text);
    }
    workspace.move_list.items = nextItems.value;
    workspace.move_tree.nodes = nextNodes.value;
    items = nextItems;
    nodes = nextNodes;
    return snapshot;
  };
}

export type SessionTextReader = ReturnType<typeof createSessionTextReader>;
