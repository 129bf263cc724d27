import { describe, expect, it } from "vitest";
import { createRecordStepper, effectiveIndex, keyDirection, stepTarget, wheelDirection, wheelStepAllowed } from "./recordNavigation";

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

  it.each<[number, 1 | -1, number, number | null]>([
    [0, 1, 3, 1],
    [2, 1, 3, null],
    [0, -1, 3, null],
    [2, -1, 3, 1],
    [0, 1, 1, null],
  ])("from %i by %i of %i rows → %j", (index, direction, rows, expected) => {
    expect(stepTarget(index, direction, rows)).toBe(expected);
  });

  it.each<[number | null, number, boolean]>([
    [null, 0, true],
    [1000, 1149, false],
    [1000, 1150, true],
  ])("wheel step after %j at %i: %j", (last, now, allowed) => expect(wheelStepAllowed(last, now)).toBe(allowed));

  it("maps keys and wheel turns to directions", () => {
    expect(["ArrowRight", "ArrowDown", "ArrowLeft", "ArrowUp", "Enter"].map(keyDirection)).toEqual([1, 1, -1, -1, null]);
    expect([3, -0.5, 0].map(wheelDirection)).toEqual([1, -1, null]);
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
    expect(stepper.step(1)).toBeNull();
    expect(events).toEqual([]);
    expect(stepper.step(-1)).toBe(3);
    expect(events).toEqual(["clear mark", "navigate n3"]);
  });

  it("key repeats ahead of the snapshots step one row each and stop at the last row", () => {
    const { stepper, events, later } = setUp(2);
    const reached = [1, 2, 3].map(() => {
      later(30);
      return stepper.step(1);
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
    s.stepper.step(1);
    s.stepper.step(1);
    s.stepper.step(1);
    between(s);
    expect(s.stepper.step(1)).toBe(expected);
  });
});
