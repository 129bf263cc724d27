import type { ExtendedMoveRecord, PieceType, WorkspaceSnapshot } from "../generated/commands";

// Which moves are heard. A move sounds when it was just added and shown (by the user or an engine)
// or when the board was clicked a moment before the current node changed; stepping through a record
// never sounds, because the navigation controls clear the board-move mark first.

export type SoundGroup = 0 | 1 | 2;
const groupOfType: Record<PieceType, SoundGroup> = {
  Pawn: 0,
  Lance: 0,
  Knight: 0,
  ProPawn: 0,
  ProLance: 0,
  ProKnight: 0,
  Silver: 1,
  Gold: 1,
  ProSilver: 1,
  Bishop: 2,
  Rook: 2,
  King: 2,
  ProBishop: 2,
  ProRook: 2,
};
export const soundGroupOf = (type: PieceType): SoundGroup => groupOfType[type];

export const MARK_WINDOW_MS = 2000;
export const SOUND_START_OFFSET_S = 0.035;

export const soundGain = (volume: number) => Math.min(1, Math.max(0, volume / 10));

// The time of the last board click that may make a move, or null. Shared by the board (which sets
// it) and every navigation control (which clears it).
export type MoveMark = { set(): void; clear(): void; take(): number | null };
export function createMoveMark(now: () => number = () => Date.now()) {
  let at: number | null = null;
  return {
    now,
    set() {
      at = now();
    },
    clear() {
      at = null;
    },
    // Consulting the mark always clears it.
    take(): number | null {
      const value = at;
      at = null;
      return value;
    },
  };
}
export const recentBoardMove = createMoveMark();

// `nodes` is the tree's nodes object as last seen, and `count` how many it holds once counted: the
// store keeps the object while the tree is unchanged, so a step on a long record neither counts nor
// gathers its nodes.
type Nodes = WorkspaceSnapshot["move_tree"]["nodes"];
export type WatcherMemory = { root: string | null; nodes: Nodes | null; count: number | null; current: string | null };
export const emptyMemory: WatcherMemory = { root: null, nodes: null, count: null, current: null };

function movedPieceType(lastMove: ExtendedMoveRecord | null | undefined): PieceType | null {
  if (!lastMove || !("Normal" in lastMove)) return null;
  const record = lastMove.Normal;
  return "Normal" in record ? record.Normal.placed.piece_type : record.Drop.piece.piece_type;
}

// One step of the watcher: the next memory and the piece whose sound is due, if any.
export function watchStep(
  memory: WatcherMemory,
  workspace: Pick<WorkspaceSnapshot, "move_tree" | "last_move"> | null,
  mark: { take(): number | null },
  now: number,
): { memory: WatcherMemory; sound: PieceType | null } {
  if (!workspace) return { memory: emptyMemory, sound: null };
  const tree = workspace.move_tree;
  const next: WatcherMemory = { root: tree.root_id, nodes: tree.nodes, count: null, current: tree.current_id };
  if (tree.root_id !== memory.root || !memory.nodes) return { memory: next, sound: null };
  const unchanged = memory.nodes === tree.nodes;
  next.count = unchanged ? memory.count : Object.keys(tree.nodes).length;
  // One node more, and the current one is it: the move just made.
  const addedCurrent =
    !unchanged &&
    next.count === (memory.count ?? Object.keys(memory.nodes).length) + 1 &&
    !(tree.current_id in memory.nodes) &&
    tree.current_id in tree.nodes;
  const moved = tree.current_id !== memory.current;
  let due = false;
  if (addedCurrent && moved) due = true;
  else if (moved) {
    const markedAt = mark.take();
    due = markedAt !== null && now - markedAt < MARK_WINDOW_MS;
  }
  return { memory: next, sound: due ? movedPieceType(workspace.last_move) : null };
}

// The audio side, kept behind a small interface so the choice of player can be tested.
export type SoundOutput = {
  context: {
    state: string;
    resume(): Promise<void>;
    createBufferSource(): { buffer: unknown; connect(node: unknown): unknown; start(when: number, offset: number): void };
    createGain(): { gain: { value: number }; connect(node: unknown): unknown };
    destination: unknown;
  } | null;
  buffers: (unknown | null)[];
  elements: ({ cloneNode(): unknown } | null)[];
};

export function playPieceSound(output: SoundOutput, type: PieceType, volume: number): void {
  if (volume <= 0) return;
  const group = soundGroupOf(type);
  const gain = soundGain(volume);
  const buffer = output.buffers[group];
  const context = output.context;
  try {
    if (context && buffer) {
      if (context.state === "suspended") context.resume().catch(() => {});
      const source = context.createBufferSource();
      source.buffer = buffer;
      const stage = context.createGain();
      stage.gain.value = gain;
      source.connect(stage);
      stage.connect(context.destination);
      source.start(0, SOUND_START_OFFSET_S);
      return;
    }
    const element = output.elements[group];
    if (!element) return;
    const copy = element.cloneNode() as HTMLAudioElement;
    copy.volume = gain;
    try {
      copy.currentTime = SOUND_START_OFFSET_S;
    } catch {
      // Some players refuse a position before they have data; the sound then starts at 0.
    }
    copy.play()?.catch(() => {});
  } catch {
    // Audio failures stay silent.
  }
}
