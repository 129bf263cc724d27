import { describe, expect, it } from "vitest";
import type { PartlyRead } from "../generated/commands";
import { partlyReadDescription } from "./partlyReadText";

describe("what a record read only in part left out", () => {
  it.each<[string, PartlyRead, string]>([
    ["a stop at a numbered move", { stopped: { line: 14, move: 6 }, unplaced_variations: [] }, "6手目（14行目）以降を読み込めませんでした"],
    ["a stop without a move number", { stopped: { line: 9, move: null }, unplaced_variations: [] }, "9行目以降を読み込めませんでした"],
    [
      "one variation hung nowhere",
      { stopped: null, unplaced_variations: [{ line: 20, move: 10 }] },
      "20行目の変化（10手目から）を読み込めませんでした",
    ],
    [
      "a stop and several variations",
      {
        stopped: { line: 14, move: 6 },
        unplaced_variations: [
          { line: 20, move: 10 },
          { line: 25, move: 12 },
        ],
      },
      "6手目（14行目）以降を読み込めませんでした。20行目ほか変化2件を読み込めませんでした",
    ],
  ])("%s", (_, partly, text) => {
    expect(partlyReadDescription(partly)).toBe(text);
  });
});
