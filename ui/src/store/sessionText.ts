import { AnswerText, type TextPiece } from "../answerText";
import type { MoveListItem, SessionSnapshot, SimpleTreeNode } from "../generated/commands";
import { workspaceOf } from "./selectors";

// The session snapshot read from its text, keeping what did not change. On a long record nearly all
// of the answer is the move tree's nodes and the move list's items, and a step or a selected square
// leaves both as they were: the backend writes the same text for them again. The reader keeps the
// text and the value of each from the answer before; where the new answer holds the same text, only
// the rest is parsed and the kept value is put in its place. A step on a ten-thousand-node record so
// parses a few kilobytes instead of three megabytes, and the store receives the very objects it
// shows already (so nothing derived from them is computed again). Where the answer came as a
// difference that carried a kept part's text over (answerText.ts), the part is found by where it
// came from: the whole text is neither built nor compared.
//
// The parts are found by their keys in the order the backend writes them. Inside a JSON string every
// quote is escaped, so a key pattern with a bare quote can only match the document's own structure;
// whatever does not look as expected is parsed whole.

type Nodes = { [nodeId: string]: SimpleTreeNode };
// A part's value and the ranges of the texts it was read from.
type Kept<T> = { origin: TextPiece[]; value: T };
const keptLength = (kept: Kept<unknown>) => kept.origin.reduce((sum, piece) => sum + piece.to - piece.from, 0);

const LIST_KEY = '"move_list":{"items":';
const LIST_END = ',"current_index":';
const TREE_KEY = '"move_tree":{"root_id":"';
const NODES_KEY = ',"nodes":';
const TREE_END = ',"current_id":';
// Put where a part was cut out; any value but one a part can hold.
const PLACEHOLDER = "0";

type Span = { start: number; end: number; kept: boolean };

// Whether the answer holds the kept part's text at `at`, compared piece by piece.
function holdsKept(answer: AnswerText, at: number, kept: Kept<unknown>): boolean {
  let offset = at;
  for (const piece of kept.origin) {
    if (!answer.startsWith(piece.source.slice(piece.from, piece.to), offset)) return false;
    offset += piece.to - piece.from;
  }
  return true;
}

// The part that begins at `start` and ends before `endKey`: where the kept text stands there and the
// end key follows it, that is the part (a JSON value's text ends where its brackets close), found
// without searching a long record's megabytes for the end key.
function spanFrom(answer: AnswerText, start: number, endKey: string, kept: Kept<unknown> | null): Span | null {
  if (kept && answer.startsWith(endKey, start + keptLength(kept)) && holdsKept(answer, start, kept)) {
    return { start, end: start + keptLength(kept), kept: true };
  }
  const end = answer.indexOf(endKey, start);
  return end < 0 ? null : { start, end, kept: false };
}

// The kept part where the answer carried its text over, between the key before it and the one after.
function carried(answer: AnswerText, kept: Kept<unknown> | null, key: string, endKey: string): Span | null {
  const start = kept ? answer.whereIs(kept.origin) : null;
  if (start === null || !kept) return null;
  const end = start + keptLength(kept);
  return answer.startsWith(key, start - key.length) && answer.startsWith(endKey, end) ? { start, end, kept: true } : null;
}

function listSpan(answer: AnswerText, kept: Kept<unknown> | null): Span | null {
  const key = answer.indexOf(LIST_KEY, 0);
  return key < 0 ? null : spanFrom(answer, key + LIST_KEY.length, LIST_END, kept);
}

// The root's id is a string without escapes; the nodes follow it at once.
function nodesSpan(answer: AnswerText, from: number, kept: Kept<unknown> | null): Span | null {
  const key = answer.indexOf(TREE_KEY, from);
  if (key < 0) return null;
  const rootEnd = answer.indexOf('"', key + TREE_KEY.length);
  if (rootEnd < 0 || !answer.startsWith(NODES_KEY, rootEnd + 1)) return null;
  return spanFrom(answer, rootEnd + 1 + NODES_KEY.length, TREE_END, kept);
}

// A part longer than this is parsed in pieces of about this size, the page drawing in between: a
// 100,000-ply record's list and tree are some thirty megabytes, one parse of which would hold the
// page for a third of a second.
export const PIECE_CHARS = 256 * 1024;

export type Pause = () => Promise<void>;
type Pieces = { pause: Pause; pieceChars: number };

// Lets the page take its turn (input, a frame) before the next piece; a message port's task runs
// without the clamping of nested timers.
export const pauseForThePage: Pause = () =>
  new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });

// Where each element after the first begins in the span, at about every `PIECE_CHARS`: the element's
// opening pattern (a key with bare quotes) only matches the document's structure, and the comma
// before it ends the element before.
function pieceStarts(answer: AnswerText, span: Span, element: string, pieceChars: number): number[] {
  const starts: number[] = [];
  let from = span.start + pieceChars;
  while (from < span.end) {
    const at = answer.indexOf(element, from);
    if (at < 0 || at >= span.end) break;
    starts.push(at);
    from = at + pieceChars;
  }
  return starts;
}

// The items' array, in pieces: `[a,b,...]` read as `[a,...]`, `[...,z]`.
async function parseItems(answer: AnswerText, span: Span, { pause, pieceChars }: Pieces): Promise<MoveListItem[]> {
  const starts = pieceStarts(answer, span, ',{"node_id":', pieceChars);
  if (starts.length === 0) return JSON.parse(answer.slice(span.start, span.end)) as MoveListItem[];
  const items: MoveListItem[] = [];
  let from = span.start + 1;
  for (const end of [...starts, span.end - 1]) {
    for (const item of JSON.parse(`[${answer.slice(from, end)}]`) as MoveListItem[]) items.push(item);
    from = end + 1;
    await pause();
  }
  return items;
}

// The nodes' object, in pieces at the comma before a member `"<id>":{"id":`; an id has no quote.
async function parseNodes(answer: AnswerText, span: Span, { pause, pieceChars }: Pieces): Promise<Nodes> {
  const members = pieceStarts(answer, span, '":{"id":', pieceChars);
  // The comma before the member's opening quote: an id is a quoted text without quotes in it.
  const starts = members.map((member) => {
    let at = member - 1;
    while (at > span.start && !answer.startsWith(',"', at)) at--;
    return at;
  });
  if (starts.length === 0) return JSON.parse(answer.slice(span.start, span.end)) as Nodes;
  const nodes: Nodes = {};
  let from = span.start + 1;
  for (const end of [...starts, span.end - 1]) {
    Object.assign(nodes, JSON.parse(`{${answer.slice(from, end)}}`) as Nodes);
    from = end + 1;
    await pause();
  }
  return nodes;
}

// Reads one answer after another (a read may pause between pieces, and each read starts from what
// the one before kept).
export function createSessionTextReader(pieces: Pieces = { pause: pauseForThePage, pieceChars: PIECE_CHARS }) {
  let items: Kept<MoveListItem[]> | null = null;
  let nodes: Kept<Nodes> | null = null;
  let reading: Promise<unknown> = Promise.resolve();

  function readWhole(text: string): SessionSnapshot {
    items = null;
    nodes = null;
    return JSON.parse(text) as SessionSnapshot;
  }

  async function readNow(answer: AnswerText): Promise<SessionSnapshot> {
    let list = carried(answer, items, LIST_KEY, LIST_END);
    let tree = list ? carried(answer, nodes, NODES_KEY, TREE_END) : null;
    if (!list || !tree || tree.start < list.end) {
      list = listSpan(answer, items);
      tree = list ? nodesSpan(answer, list.end, nodes) : null;
      if (!list || !tree) return readWhole(answer.toString());
    }
    const keptItems = list.kept ? items : null;
    const keptNodes = tree.kept ? nodes : null;
    let snapshot: SessionSnapshot;
    let nextItems: Kept<MoveListItem[]>;
    let nextNodes: Kept<Nodes>;
    try {
      snapshot = JSON.parse(
        answer.slice(0, list.start) +
          PLACEHOLDER +
          answer.slice(list.end, tree.start) +
          PLACEHOLDER +
          answer.slice(tree.end, answer.length),
      ) as SessionSnapshot;
      const workspace = workspaceOf(snapshot.active);
      // The placeholders must stand where the parts belong, or the keys were found somewhere else.
      if (
        !workspace ||
        (workspace.move_list?.items as unknown) !== Number(PLACEHOLDER) ||
        (workspace.move_tree?.nodes as unknown) !== Number(PLACEHOLDER)
      ) {
        return readWhole(answer.toString());
      }
      // Where each part's text now stands, for the next answer to carry it over from.
      nextItems = { origin: answer.originOf(list.start, list.end), value: keptItems?.value ?? [] };
      if (!keptItems) nextItems.value = await parseItems(answer, list, pieces);
      nextNodes = { origin: answer.originOf(tree.start, tree.end), value: keptNodes?.value ?? {} };
      if (!keptNodes) nextNodes.value = await parseNodes(answer, tree, pieces);
      workspace.move_list.items = nextItems.value;
      workspace.move_tree.nodes = nextNodes.value;
    } catch {
      return readWhole(answer.toString());
    }
    items = nextItems;
    nodes = nextNodes;
    return snapshot;
  }

  return function read(text: string | AnswerText): Promise<SessionSnapshot> {
    const answer = typeof text === "string" ? AnswerText.of(text) : text;
    const next = reading.then(() => readNow(answer));
    reading = next.catch(() => undefined);
    return next;
  };
}

export type SessionTextReader = ReturnType<typeof createSessionTextReader>;
