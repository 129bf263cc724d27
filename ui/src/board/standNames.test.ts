import { describe, expect, it } from "vitest";
import type { GameInfo } from "../generated/commands";
import { standPlayers } from "./standNames";

const info = (o: Partial<GameInfo>): GameInfo => ({ black_player: null, white_player: null, handicap: null, others: {}, ...o });

describe("the labels beside the stands", () => {
  it.each<[string, GameInfo | null, boolean, { near: string; far: string }]>([
    ["no record information", null, false, { near: "☗先手", far: "☖後手" }],
    ["names of an even game", info({ black_player: "羽生善治", white_player: "藤井聡太", handicap: "Hirate" }), false, { near: "☗先手 羽生善治", far: "☖後手 藤井聡太" }],
    ["flipped: White's hand is near", info({ black_player: "羽生善治", white_player: "藤井聡太" }), true, { near: "☖後手 藤井聡太", far: "☗先手 羽生善治" }],
    ["a handicap game", info({ black_player: "下手の人", handicap: "DroppedKY" }), false, { near: "☗下手 下手の人", far: "☖上手" }],
    ["a long name is cut", info({ black_player: "とても長い名前の棋士さん" }), false, { near: "☗先手 とても長い名前…", far: "☖後手" }],
    ["a blank name counts as none", info({ white_player: "  " }), false, { near: "☗先手", far: "☖後手" }],
  ])("%s", (_what, gameInfo, flipped, expected) => {
    expect(standPlayers(gameInfo, flipped)).toEqual(expected);
  });
});
