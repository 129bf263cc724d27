import { describe, expect, it } from "vitest";
import { createRecordStepper, effectiveIndex, keyMove, moveTarget, type RecordMove, wheelMove, wheelStepAllowed } from "./recordNavigation";

describe("record navigation", () => {
  it.each<[string, { index: number; at: number } | null, number | null, number, number, number]>([
    ["no optimistic index", null, 4, 10, 1000, 4],
    ["a recent optimistic index wins", { index: 6, at: 500 }, 4, 10, 1499, 6],
    ["it expires after 1,000 ms", { index: 6, at: 500 }, 4, 10, 1500, 4],
    ["it must be a row of the list", { index: 10, at: 500 }, 4, 10, 600, 4],
    ["a missing current index is 0", null, null, 10, 0, 0],
  ])("%s", (_, optimistic, current, rows, now, expected) => {
    expect(effectiveIndex(optimistic, current, rows, now)).toBe(expected);
  });

  it.each<[number, RecordMove, number, number | null]>([
    [0, { by: 1 }, 3, 1],
    [2, { by: 1 }, 3, null],
    [0, { by: -1 }, 3, null],
    [2, { by: -1 }, 3, 1],
    [0, { by: 1 }, 1, null],
    // Ten at a time, stopping at the ends rather than refusing.
    [3, { by: 10 }, 30, 13],
    [25, { by: 10 }, 30, 29],
    [4, { by: -10 }, 30, 0],
    [0, { by: -10 }, 30, null],
    [12, { to: "start" }, 30, 0],
    [12, { to: "end" }, 30, 29],
    [29, { to: "end" }, 30, null],
    [0, { to: "start" }, 30, null],
    [0, { to: "end" }, 0, null],
  ])("from %i by %j of %i rows → %j", (index, move, rows, expected) => {
    expect(moveTarget(index, move, rows)).toBe(expected);
  });

  it.each<[number | null, number, boolean]>([
    [null, 0, true],
    [1000, 1149, false],
    [1000, 1150, true],
  ])("wheel step after %j at %i: %j", (last, now, allowed) => expect(wheelStepAllowed(last, now)).toBe(allowed));

  it("maps keys and wheel turns to moves", () => {
    expect(["ArrowRight", "ArrowDown", "ArrowLeft", "ArrowUp", "PageDown", "PageUp", "Home", "End", "Enter"].map(keyMove)).toEqual([
      { by: 1 },
      { by: 1 },
      { by: -1 },
      { by: -1 },
      { by: 10 },
      { by: -10 },
      { to: "start" },
      { to: "end" },
      null,
    ]);
    expect([3, -0.5, 0].map(wheelMove)).toEqual([{ by: 1 }, { by: -1 }, null]);
  });
});

describe("the record stepper", () => {
  const rows = (n: number) => Array.from({ length: n }, (_, i) => ({ node_id: `n${i}` }));
  function setUp(current: number, count = 5) {
    const events: string[] = [];
    let now = 0;
    let list = { current_index: current, items: rows(count) };
    const stepper = createRecordStepper({
      moveList: () => list,
      beforeStep: () => events.push("clear mark"),
      navigate: (nodeId) => events.push(`navigate ${nodeId}`),
      now: () => now,
    });
    return {
      stepper,
      events,
      later: (ms: number) => (now += ms),
      arrive: (index: number) => {
        list = { ...list, current_index: index };
        stepper.moveListArrived(index);
      },
    };
  }

  it("clears the recent-move mark before it navigates, and not when there is nowhere to go", () => {
    const { stepper, events } = setUp(4);
    expect(stepper.move({ by: 1 })).toBeNull();
    expect(events).toEqual([]);
    expect(stepper.move({ by: -1 })).toBe(3);
    expect(events).toEqual(["clear mark", "navigate n3"]);
  });

  it("key repeats ahead of the snapshots step one row each and stop at the last row", () => {
    const { stepper, events, later } = setUp(2);
    const reached = [1, 2, 3].map(() => {
      later(30);
      return stepper.move({ by: 1 });
    });
    expect(reached).toEqual([3, 4, null]);
    expect(events.filter((e) => e.startsWith("navigate"))).toEqual(["navigate n3", "navigate n4"]);
  });

  it.each<[string, (s: ReturnType<typeof setUp>) => void, number]>([
    ["a stale optimistic index gives way to the snapshot", (s) => s.later(1000), 1],
    ["a snapshot that caught up drops it", (s) => s.arrive(3), 4],
    ["within 1,000 ms it is the starting point", (s) => s.later(999), 4],
  ])("%s", (_, between, expected) => {
    const s = setUp(0);
    s.stepper.move({ by: 1 });
    s.stepper.move({ by: 1 });
    s.stepper.move({ by: 1 });
    between(s);
    expect(s.stepper.move({ by: 1 })).toBe(expected);
  });
});
