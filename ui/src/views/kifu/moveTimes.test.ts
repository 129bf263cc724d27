import { describe, expect, it } from "vitest";
import { accumulatedTimes, formatMoveTime, moveNumberText, moveTimeText } from "./moveTimes";

const row = (ply: number, consumed: number | null) => ({
  ply,
  time: { consumed, black_remaining: null, white_remaining: null },
});

describe("formatMoveTime", () => {
  it.each([
    [null, "--:--"],
    [undefined, "--:--"],
    [0, "00:00"],
    [999, "00:00"],
    [12_000, "00:12"],
    [307_000, "05:07"],
    [220_999, "03:40"],
    [3_599_999, "59:59"],
    [3_600_000, "1:00:00"],
    [4_500_000, "1:15:00"],
    [6_000_000, "1:40:00"],
    [22_800_000, "6:20:00"],
    [360_000_000, "100:00:00"],
  ])("%s ms reads %s", (ms, text) => {
    expect(formatMoveTime(ms)).toBe(text);
  });
});

describe("the move numbers", () => {
  it.each([
    ["a record from the usual start", [1, 2, 3], ["", "1", "2"]],
    ["a record that starts at move 37", [37, 38, 39], ["", "37", "38"]],
  ])("%s", (_, plies, numbers) => {
    expect(plies.map((ply, i) => moveNumberText({ ply }, i))).toEqual(numbers);
  });
});

describe("the accumulated times", () => {
  it.each([
    ["only the start position", [row(1, null)], [0]],
    ["the start row's own time is never counted", [row(1, 5000), row(2, 1000)], [0, 1000]],
    [
      "each side sums its own moves",
      [row(1, null), row(2, 10_000), row(3, 20_000), row(4, 5000), row(5, 1000)],
      [0, 10_000, 20_000, 15_000, 21_000],
    ],
    [
      "a move without a time adds nothing and shows its side's sum",
      [row(1, null), row(2, 10_000), row(3, 20_000), row(4, null)],
      [0, 10_000, 20_000, 10_000],
    ],
    [
      "a record that starts at move 37: the start row adds to neither side",
      [row(37, 60_000), row(38, 10_000), row(39, 20_000), row(40, 5000)],
      [0, 10_000, 20_000, 15_000],
    ],
  ])("%s", (_, items, sums) => {
    const rows = items.map((_, index) => index);
    expect(rows.map(accumulatedTimes(items))).toEqual(sums);
    // Asked from the last row up, as a list scrolled to its end draws them.
    const fromTheEnd = accumulatedTimes(items);
    expect([...rows].reverse().map(fromTheEnd).reverse()).toEqual(sums);
  });

  it("writes a row as its own time over the sum", () => {
    expect(moveTimeText(12_000, 220_000)).toBe("00:12 / 03:40");
    expect(moveTimeText(null, 0)).toBe("--:-- / 00:00");
  });
});
