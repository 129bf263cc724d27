import { describe, expect, it } from "vitest";
import { OVERSCAN_ROWS, rowOffsets, rowWindow, scrollToShow } from "./rowWindow";

// Rows of 10 px, but row 3 is 40 px (an open list of branches).
const offsets = rowOffsets(1000, (i) => (i === 3 ? 40 : 10));

describe("the rows of a long list", () => {
  it("puts each row below the one before it", () => {
    expect([...offsets.slice(0, 6)]).toEqual([0, 10, 20, 30, 70, 80]);
    expect(offsets[1000]).toBe(10 * 999 + 40);
  });

  it.each([
    ["the top", 0, 100, 0, 7 + OVERSCAN_ROWS],
    ["inside the tall row", 50, 10, 0, 3 + OVERSCAN_ROWS],
    ["the middle", 5030, 100, 500 - OVERSCAN_ROWS, 510 + OVERSCAN_ROWS],
    ["the end", 10030 - 500, 500, 950 - OVERSCAN_ROWS, 999],
    ["beyond the end", 99_999, 100, 999 - OVERSCAN_ROWS, 999],
  ])("draws the rows in and near the view at %s", (_where, top, height, first, last) => {
    expect(rowWindow(offsets, top, height)).toEqual({ first, last });
  });

  it("draws nothing of an empty list", () => {
    expect(rowWindow(rowOffsets(0, () => 10), 0, 100)).toEqual({ first: 0, last: -1 });
  });

  it.each([
    ["in view", 500, 4930, 200, null],
    ["above the view", 500, 6000, 200, 5030],
    ["below the view", 500, 0, 200, 5040 - 200],
    ["the first row from below", 0, 3000, 200, 0],
  ])("scrolls a row %s as little as it takes", (_where, index, top, height, expected) => {
    expect(scrollToShow(offsets, index, top, height)).toBe(expected);
  });
});
