import { describe, expect, it } from "vitest";
import { effectiveIndex, keyDirection, stepTarget, wheelDirection, wheelStepAllowed } from "./recordNavigation";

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
