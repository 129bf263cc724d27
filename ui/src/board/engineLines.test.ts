import { describe, expect, it } from "vitest";
import type { AnalysisSessionSnapshot, DisplayPv, GameSessionSnapshot, NodeDisplayPvs, ReviewState } from "../generated/commands";
import { createHold, createThrottle, gameEvaluation, isAnalyzing, liveLines, storedLines, type Timers } from "./engineLines";

const pv = (value: number): DisplayPv => ({ move_texts: [], moves: [], score: [value, "CpExact"], text: null });

// A hand-driven clock with its timers.
function fakeTimers() {
  let time = 0;
  let tasks: { at: number; task: () => void; id: number }[] = [];
  let ids = 0;
  const timers: Timers = {
    now: () => time,
    setTimeout: (task, ms) => {
      const id = ++ids;
      tasks.push({ at: time + ms, task, id });
      return id;
    },
    clearTimeout: (id) => void (tasks = tasks.filter((t) => t.id !== id)),
  };
  const advance = (ms: number) => {
    time += ms;
    for (const due of tasks.filter((t) => t.at <= time)) {
      tasks = tasks.filter((t) => t !== due);
      due.task();
    }
  };
  return { timers, advance };
}

describe("which lines", () => {
  const thinking = (target: string): ReviewState =>
    ({ phase: { Thinking: { display_pvs: [pv(1)], current_info: null, elapsed_ms: 0, started_at: null } }, target_node_id: target }) as unknown as ReviewState;
  const analysis = (phase: unknown, node: string | null, lines: DisplayPv[]) =>
    ({ progress: { phase, current_node_id: node, current_display_pvs: lines } }) as unknown as AnalysisSessionSnapshot;

  it("takes the review's lines for its target node only", () => {
    expect(liveLines(thinking("n1"), null, "n1")).toEqual([pv(1)]);
    expect(liveLines(thinking("n1"), null, "n2")).toBeNull();
  });

  it("takes an analysis's current lines when they are for the current node", () => {
    expect(liveLines(null, analysis("Preparing", "n1", [pv(2)]), "n1")).toEqual([pv(2)]);
    expect(liveLines(null, analysis("Preparing", "n1", []), "n1")).toBeNull();
  });

  it.each([
    ["Completed", false],
    ["Stopping", false],
    [{ Error: "x" }, false],
    ["Preparing", true],
  ])("an analysis in phase %j is running: %s", (phase, running) => {
    expect(isAnalyzing(null, analysis(phase, null, []))).toBe(running);
  });

  it("gives a stored game analysis as Black's then White's best line", () => {
    const answer = { Game: { black: { display_pvs: [pv(5), pv(6)] }, white: { display_pvs: [pv(-7)] } } } as unknown as NodeDisplayPvs;
    expect(storedLines(answer)).toEqual([pv(5), pv(-7)]);
    expect(storedLines({ Game: { black: null, white: { display_pvs: [pv(3)] } } } as unknown as NodeDisplayPvs)).toEqual([pv(3)]);
    expect(storedLines(null)).toBeNull();
  });
});

describe("the 400 ms throttle", () => {
  it("takes the first change at once, later ones at most every 400 ms with the latest value", () => {
    const { timers, advance } = fakeTimers();
    const seen: number[] = [];
    const throttle = createThrottle<number>(400, timers, (v) => seen.push(v));
    throttle.push(1);
    advance(100);
    throttle.push(2);
    throttle.push(3);
    expect(seen).toEqual([1]);
    advance(300);
    expect(seen).toEqual([1, 3]);
    advance(500);
    throttle.push(4);
    expect(seen).toEqual([1, 3, 4]);
  });

  it("takes a node change at once and starts the interval again", () => {
    const { timers, advance } = fakeTimers();
    const seen: number[] = [];
    const throttle = createThrottle<number>(400, timers, (v) => seen.push(v));
    throttle.push(1);
    throttle.push(2);
    throttle.reset(9);
    advance(1000);
    expect(seen).toEqual([1, 9]);
  });
});

describe("the 600 ms hold", () => {
  it("drops a held evaluation at once on reset, and a pending clear with it", () => {
    const { timers, advance } = fakeTimers();
    const shown: (number | null)[] = [];
    const hold = createHold(600, timers, (e) => shown.push(e.score?.[0] ?? null));
    hold.push({ score: [100, "CpExact"], terminal: null });
    hold.push({ score: null, terminal: null });
    hold.reset({ score: null, terminal: null });
    expect(shown).toEqual([100, null]);
    hold.push({ score: [30, "CpExact"], terminal: null });
    advance(1000);
    expect(shown).toEqual([100, null, 30]);
  });

  it("keeps the last evaluation through a short gap and clears it after 600 ms", () => {
    const { timers, advance } = fakeTimers();
    const shown: (number | null)[] = [];
    const hold = createHold(600, timers, (e) => shown.push(e.score?.[0] ?? null));
    hold.push({ score: [100, "CpExact"], terminal: null });
    hold.push({ score: null, terminal: null });
    advance(599);
    hold.push({ score: [120, "CpExact"], terminal: null });
    advance(1000);
    expect(shown).toEqual([100, 120]);
    hold.push({ score: null, terminal: null });
    advance(600);
    expect(shown).toEqual([100, 120, null]);
  });
});

describe("a game's evaluation", () => {
  const game = (players: [string, string], visible = true, state: unknown = { Playing: { current_turn: "White" } }) =>
    gameEvaluation(
      {
        config: { players: { black: players[0], white: players[1] } },
        state,
        game_end: null,
        black_engine_thinking: { display_pvs: [pv(10)] },
        white_engine_thinking: { display_pvs: [pv(-20)] },
      } as unknown as GameSessionSnapshot,
      visible,
    ).score?.[0] ?? null;

  it.each([
    [["Human", "Human"], true, null],
    [["Engine", "Human"], true, 10],
    [["Human", "Engine"], true, -20],
    [["Engine", "Engine"], true, -20],
    [["Engine", "Engine"], false, null],
  ] as const)("players %j, visible %s → %j", (players, visible, value) => expect(game([...players], visible)).toBe(value));

  it("shows nothing while the game starts", () => expect(game(["Engine", "Human"], true, { Starting: { pending: [] } })).toBeNull());
});
