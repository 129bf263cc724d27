import { describe, expect, it } from "vitest";
import type { ExtendedMoveRecord, PieceType } from "../generated/commands";
import {
  createMoveMark,
  emptyMemory,
  playPieceSound,
  soundGain,
  soundGroupOf,
  watchStep,
  type SoundOutput,
  type WatcherMemory,
} from "./sounds";

const moved = (type: PieceType): ExtendedMoveRecord => ({
  Normal: {
    Normal: {
      from: { inner: 60 },
      to: { inner: 59 },
      placed: { piece_type: type, color: "Black" },
      captured: null,
      promoted: false,
    },
  },
});
const dropped = (type: PieceType): ExtendedMoveRecord => ({
  Normal: { Drop: { to: { inner: 40 }, piece: { piece_type: type, color: "Black" } } },
});

function ws(root: string, nodes: string[], current: string, last: ExtendedMoveRecord | null = moved("Pawn")) {
  const map = Object.fromEntries(nodes.map((id) => [id, { id, move_text: null, children: [], comment: null }]));
  return { move_tree: { root_id: root, nodes: map, current_id: current }, last_move: last };
}
const remembered = (root: string, nodes: string[], current: string): WatcherMemory => ({
  root,
  nodes: ws(root, nodes, current).move_tree.nodes,
  count: null,
  current,
});

describe("sound watcher", () => {
  const noMark = { take: () => null };

  it.each([
    ["a first state only remembers", emptyMemory, ws("r", ["r"], "r"), null],
    ["a new root (opened record) is silent", remembered("r", ["r", "a"], "a"), ws("s", ["s", "b"], "b"), null],
    ["an added and shown move sounds", remembered("r", ["r"], "r"), ws("r", ["r", "a"], "a", moved("Gold")), "Gold"],
    ["list navigation is silent", remembered("r", ["r", "a"], "a"), ws("r", ["r", "a"], "r"), null],
    ["an added node elsewhere is silent", remembered("r", ["r"], "r"), ws("r", ["r", "a"], "r"), null],
    ["a game end gives nothing", remembered("r", ["r"], "r"), ws("r", ["r", "e"], "e", { GameEnd: { result: "Draw", reason: "Resign" } } as ExtendedMoveRecord), null],
    ["a drop sounds by its piece", remembered("r", ["r"], "r"), ws("r", ["r", "d"], "d", dropped("Pawn")), "Pawn"],
  ] as const)("%s", (_name, memory, workspace, sound) => {
    const step = watchStep(memory, workspace, noMark, 0);
    expect(step.sound).toBe(sound);
    expect(step.memory.current).toBe(workspace.move_tree.current_id);
  });

  it("forgets everything without a workspace", () => {
    expect(watchStep(remembered("r", ["r"], "r"), null, noMark, 0)).toEqual({ memory: emptyMemory, sound: null });
  });

  it.each([
    [1999, "Rook"],
    [2000, null],
  ] as const)("a board click %d ms before stepping into a held branch: %s", (elapsed, sound) => {
    let time = 0;
    const mark = createMoveMark(() => time);
    mark.set();
    time = elapsed;
    const step = watchStep(remembered("r", ["r", "a", "b"], "r"), ws("r", ["r", "a", "b"], "b", moved("Rook")), mark, time);
    expect(step.sound).toBe(sound);
    expect(mark.take()).toBeNull();
  });

  it("steps in the same tree object, then a move added to a new one: the move sounds", () => {
    const first = ws("r", ["r", "a"], "r");
    let memory = watchStep(emptyMemory, first, noMark, 0).memory;
    for (const current of ["a", "r", "a"]) {
      const step = watchStep(memory, { ...first, move_tree: { ...first.move_tree, current_id: current } }, noMark, 0);
      expect(step.sound).toBeNull();
      expect(step.memory.nodes).toBe(first.move_tree.nodes);
      memory = step.memory;
    }
    expect(watchStep(memory, ws("r", ["r", "a", "b"], "b", moved("Silver")), noMark, 0).sound).toBe("Silver");
    // Two nodes more (a pasted line) is no move made.
    expect(watchStep(memory, ws("r", ["r", "a", "b", "c"], "c", moved("Silver")), noMark, 0).sound).toBeNull();
  });

  it("consults the mark only when the current node moved", () => {
    const mark = createMoveMark(() => 0);
    mark.set();
    watchStep(remembered("r", ["r"], "r"), ws("r", ["r"], "r"), mark, 0);
    expect(mark.take()).toBe(0);
  });
});

describe("piece sounds", () => {
  it.each<[PieceType, number]>([
    ["Pawn", 0],
    ["ProKnight", 0],
    ["Lance", 0],
    ["ProSilver", 1],
    ["Gold", 1],
    ["King", 2],
    ["ProRook", 2],
  ])("%s is in group %d", (type, group) => expect(soundGroupOf(type)).toBe(group));

  it.each([
    [3, 0.3],
    [10, 1],
    [12, 1],
    [5, 0.5],
  ])("volume %d is gain %d", (volume, gain) => expect(soundGain(volume)).toBeCloseTo(gain, 9));

  function fakeOutput(withBuffer: boolean) {
    const log: string[] = [];
    const output: SoundOutput = {
      context: {
        state: "suspended",
        resume: async () => void log.push("resume"),
        createBufferSource: () => ({
          buffer: null,
          connect: () => log.push("source→gain"),
          start: (when, offset) => void log.push(`start ${when} ${offset}`),
        }),
        createGain: () => {
          const node = { gain: { value: 1 }, connect: () => log.push(`gain ${node.gain.value}`) };
          return node;
        },
        destination: {},
      },
      buffers: withBuffer ? ["b0", "b1", "b2"] : [null, null, null],
      elements: [0, 1, 2].map((i) => ({
        cloneNode: () => ({
          volume: 1,
          set currentTime(t: number) {
            log.push(`element ${i} at ${t}`);
          },
          play() {
            log.push(`element ${i} volume ${this.volume}`);
            return Promise.resolve();
          },
        }),
      })),
    };
    return { output, log };
  }

  it("plays the decoded buffer through a gain stage from 0.035 s", () => {
    const { output, log } = fakeOutput(true);
    playPieceSound(output, "Pawn", 5);
    expect(log).toEqual(["resume", "source→gain", "gain 0.5", "start 0 0.035"]);
  });

  it("falls back to a copy of the preloaded element", () => {
    const { output, log } = fakeOutput(false);
    playPieceSound(output, "Bishop", 3);
    expect(log).toEqual(["element 2 at 0.035", "element 2 volume 0.3"]);
  });

  it("plays nothing at volume 0", () => {
    const { output, log } = fakeOutput(true);
    playPieceSound(output, "Pawn", 0);
    expect(log).toEqual([]);
  });
});
