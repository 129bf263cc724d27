import { describe, expect, it } from "vitest";
import { woodColour, woodRect } from "./boardPlaceholder";

describe("the board's stand-in", () => {
  it("covers the picture's wood, not its clear margins", () => {
    // At one layout unit per picture pixel the wood lies 90 pixels beyond the outer grid lines.
    expect(woodRect({ x: 0, y: 0, width: 3026, height: 3178 })).toEqual({ x: 115, y: 63, width: 2762, height: 2973 });
    const half = woodRect({ x: 10, y: 20, width: 1513, height: 1589 });
    expect(half).toEqual({ x: 67.5, y: 51.5, width: 1381, height: 1486.5 });
  });

  it.each([
    [0, "rgb(246,228,184)"],
    [50, "rgb(212,175,122)"],
    [100, "rgb(178,122,60)"],
    [-5, "rgb(246,228,184)"],
    [150, "rgb(178,122,60)"],
  ])("level %i is %s", (level, colour) => expect(woodColour(level)).toBe(colour));
});
