import { describe, expect, it } from "vitest";
import { horizontalLimits, initialPercent, verticalLimits } from "./splitLimits";

describe("split limits", () => {
  it.each<[number | null, number, number]>([
    [1000, 60, 27.5],
    [3000, 20, 10],
    [null, 30, 15],
  ])("a width of %j keeps the board pane at %j %% and the sidebar at %j %%", (width, board, sidebar) => {
    const limits = horizontalLimits(width);
    expect(limits.firstMin).toBeCloseTo(board);
    expect(limits.secondMin).toBeCloseTo(sidebar);
    expect(limits.firstMax).toBeCloseTo(100 - sidebar);
    expect(limits.secondMax).toBeCloseTo(100 - board);
  });

  it.each<[number | null, number]>([
    [960, 20],
    [200, 60],
    [4000, 10],
    [null, 10],
  ])("a height of %j keeps the session panel at %j %%", (height, panel) => {
    const limits = verticalLimits(height);
    expect(limits.secondMin).toBeCloseTo(panel);
    expect(limits.secondMax).toBe(90);
    expect(limits.firstMax).toBeCloseTo(100 - panel);
  });

  it.each<[number | null, number]>([
    [0.333, 33],
    [null, 30],
    [Number.NaN, 30],
    [0.5, 50],
  ])("a stored ratio of %j opens at %j %%", (ratio, percent) => expect(initialPercent(ratio)).toBe(percent));
});
