import { describe, expect, it } from "vitest";
import {
  assignProfileColors,
  collectReviewProfiles,
  currentProfileOf,
  gameKey,
  gameRanges,
  graphRows,
  graphValue,
  indexAtX,
  isolatedPoints,
  profileColorPalette,
  readEvaluation,
  reviewKey,
  reviewSeriesOrder,
  xDomainMax,
  xTicks,
  yTickLabel,
  yTicks,
  type Analyses,
} from "./graphData";
import { played, reviewed, tree } from "./testTrees";

const line = (count: number) => Array.from({ length: count }, (_, index) => ({ nodeId: `n${index}`, index }));
const searchInfo = (analysis: ReturnType<typeof reviewed>) => ("Review" in analysis ? analysis.Review.search_info : null);

describe("the plotted value", () => {
  it.each([
    ["no analysis", null, null],
    ["no score", searchInfo(reviewed("A", null)), null],
    ["3500 centipawns", searchInfo(reviewed("A", [3500, "CpExact"])), 2000],
    ["-2500 centipawns", searchInfo(reviewed("A", [-2500, "CpLowerbound"])), -2000],
    ["120 centipawns", searchInfo(reviewed("A", [120, "CpUpperbound"])), 120],
    ["mate in 7", searchInfo(reviewed("A", [7, "MateExact"])), 2000],
    ["mated in 3", searchInfo(reviewed("A", [-3, "MateExact"])), -2000],
    ["a mate of value 0", searchInfo(reviewed("A", [0, "MateSignOnly"])), -2000],
    [
      "a terminal result over the score",
      searchInfo(reviewed("A", [900, "CpExact"], { kind: "Resign", winner: "White", plies: 0 })),
      -2000,
    ],
  ])("%s plots at %s", (_, info, value) => {
    expect(graphValue(readEvaluation(info))).toBe(value);
  });

  it("keeps the unclamped value and the mate length for the tooltip", () => {
    expect(readEvaluation(searchInfo(reviewed("A", [3500, "CpExact"])))).toEqual({ kind: "score", value: 3500, mate: false, mateLength: null });
    expect(readEvaluation(searchInfo(reviewed("A", [5, "MateLowerbound"])))).toMatchObject({ mate: true, mateLength: 5 });
    expect(readEvaluation(searchInfo(reviewed("A", [5, "MateSignOnly"])))).toMatchObject({ mate: true, mateLength: null });
  });
});

describe("the rows", () => {
  it("has one review series per profile in the order met along the line", () => {
    const analyses: Analyses = {
      n1: reviewed("B", [100, "CpExact"]),
      n2: reviewed("A", [-300, "CpExact"]),
      n3: reviewed("B", [4000, "CpExact"]),
    };
    const { rows, profiles, ranges } = graphRows(line(4), analyses);
    expect(profiles).toEqual(["B", "A"]);
    expect(ranges).toEqual([]);
    expect(rows.map((r) => r.values[reviewKey("B")])).toEqual([null, 100, null, 2000]);
    expect(rows.map((r) => r.values[reviewKey("A")])).toEqual([null, null, -300, null]);
    expect(rows.map((r) => [r.ply, r.nodeId])).toEqual([[0, "n0"], [1, "n1"], [2, "n2"], [3, "n3"]]);
  });

  it("splits the game analyses into ranges at reviewed nodes and bridges nodes without analysis", () => {
    // 0 start, 1-3 game, 4-5 reviewed, 6 nothing, 7 game.
    const analyses: Analyses = {
      n1: played([100, "CpExact"], "none"),
      n2: played("none", [-50, "CpExact"]),
      n3: played([300, "CpExact"], [250, "CpExact"]),
      n4: reviewed("R", [10, "CpExact"]),
      n5: reviewed("R", [20, "CpExact"]),
      n7: played([-5000, "CpExact"], "none"),
    };
    const points = line(8);
    expect(gameRanges(points, analyses)).toEqual([
      { start: 0, end: 3 },
      { start: 6, end: 7 },
    ]);
    const { rows, profiles } = graphRows(points, analyses);
    expect(profiles).toEqual(["R"]);
    expect(rows.map((r) => r.values[gameKey(0, "black")])).toEqual([null, 100, null, 300, null, null, null, null]);
    expect(rows.map((r) => r.values[gameKey(0, "white")])).toEqual([null, null, -50, 250, null, null, null, null]);
    expect(rows.map((r) => r.values[gameKey(1, "black")])).toEqual([null, null, null, null, null, null, null, -2000]);
  });

  it.each([
    ["no analyses at all", {}, []],
    ["a stretch without game data", { n2: reviewed("R", [1, "CpExact"]) }, []],
    ["game data up to the end", { n3: played([1, "CpExact"], "none") }, [{ start: 0, end: 3 }]],
  ])("records no empty range: %s", (_, analyses, ranges) => {
    expect(gameRanges(line(4), analyses as Analyses)).toEqual(ranges);
  });
});

describe("the axes", () => {
  it.each([
    [1, 1, [0]],
    [2, 1, [0, 1]],
    [11, 10, [0, 10]],
    [25, 24, [0, 10, 20, 24]],
    [31, 30, [0, 10, 20, 30]],
  ])("%s points: domain 0..%s, ticks %j", (count, max, ticks) => {
    expect(xDomainMax(count)).toBe(max);
    expect(xTicks(count)).toEqual(ticks);
  });

  it.each([
    // points, plot width in pixels, ticks
    [151, 600, [0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150]],
    [151, 300, [0, 20, 40, 60, 80, 100, 120, 140, 150]],
    [201, 240, [0, 50, 100, 150, 200]],
    [1001, 200, [0, 200, 400, 600, 800, 1000]],
    [31, 40, [0, 30]],
  ])("%s points on %s px: ticks %j, never closer than a label's width", (count, width, ticks) => {
    expect(xTicks(count, width)).toEqual(ticks);
    const step = ticks[1]! - ticks[0]!;
    expect((step / (count - 1)) * width).toBeGreaterThanOrEqual(30);
  });

  it("labels the evaluation axis in thousands", () => {
    expect(yTicks.map(yTickLabel)).toEqual(["-2k", "0", "+2k"]);
  });

  it("marks every value next to a gap or an end", () => {
    expect(isolatedPoints([1, 2, 3, null, 5, null, null, 8, 9])).toEqual([true, false, true, false, true, false, false, true, true]);
  });

  it.each([
    // 0.98 × 555 − 55 = 488.9 px of plot for indices 0..10.
    [0, 555, 11, 0],
    [244, 555, 11, 5],
    [2000, 555, 11, 10],
    [-30, 555, 11, 0],
    [100, 50, 11, 0],
    [400, 555, 1, null],
    [10, 555, 1, 0],
    [10, 555, 0, null],
  ])("a click at x %s of a %s px panel over %s points picks %s", (x, width, count, index) => {
    expect(indexAtX(x, width, count)).toBe(index);
  });
});

describe("the profiles and their colours", () => {
  it("walks the tree before the side boards' analyses", () => {
    const t = tree(["root: a b", "a: c"]);
    const analyses: Analyses = {
      zz: reviewed("side", [1, "CpExact"]),
      b: reviewed("B", [1, "CpExact"]),
      c: reviewed("C", [1, "CpExact"]),
      a: reviewed("A", [1, "CpExact"]),
      aa: reviewed("other", [1, "CpExact"]),
    };
    expect(collectReviewProfiles(t, analyses)).toEqual(["A", "C", "B", "other", "side"]);
  });

  it("keeps a profile's colour when another one disappears", () => {
    const first = assignProfileColors(["A", "B", "C"], new Map());
    expect([...first.values()]).toEqual(profileColorPalette.slice(0, 3));
    const second = assignProfileColors(["A", "C", "D"], first);
    expect(second.get("C")).toBe(profileColorPalette[2]);
    expect(second.get("D")).toBe(profileColorPalette[1]);
    expect(second.has("B")).toBe(false);
  });

  it("reuses the palette from its start for a ninth and tenth profile", () => {
    const names = Array.from({ length: 10 }, (_, i) => `P${i}`);
    const colours = assignProfileColors(names, new Map());
    expect(colours.get("P7")).toBe(profileColorPalette[7]);
    expect(colours.get("P8")).toBe(profileColorPalette[0]);
    expect(colours.get("P9")).toBe(profileColorPalette[1]);
  });

  it("draws the current profile last and keeps the last one seen", () => {
    expect(reviewSeriesOrder(["A", "B", "C"], "A")).toEqual(["B", "C", "A"]);
    expect(reviewSeriesOrder(["A", "B"], "Z")).toEqual(["A", "B"]);
    const analyses: Analyses = { n1: reviewed("B", [1, "CpExact"]), n2: played("none", "none") };
    expect(currentProfileOf(analyses, "n1", "A")).toBe("B");
    expect(currentProfileOf(analyses, "n2", "B")).toBe("B");
    expect(currentProfileOf(analyses, null, null)).toBeNull();
  });
});
