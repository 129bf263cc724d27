import { describe, expect, it } from "vitest";
import type { DisplayPv, EngineThinkingState, GameEnd, GameSessionSnapshot, PlayerType } from "../../generated/commands";
import {
  cardPlacement,
  endText,
  formatClock,
  gameControls,
  moveNumber,
  sideLabelsOf,
  splitClock,
  statusLine,
  thinkingTable,
} from "./gamePanelLogic";
import { gameText } from "../../messages/gameText";

const thresholds = { even: 300, advantage: 800, superior: 1500 };

function game(fields: Partial<GameSessionSnapshot> = {}, players: [PlayerType, PlayerType] = ["Human", "Engine"]): GameSessionSnapshot {
  return {
    config: { players: { black: players[0], white: players[1] }, time_control: null, starting_position: "Hirate" },
    state: { Playing: { current_turn: "Black" } },
    black_engine_thinking: null,
    white_engine_thinking: null,
    game_end: null,
    moves_played: 0,
    ...fields,
  } as unknown as GameSessionSnapshot;
}
const playing = (turn: "Black" | "White") => ({ state: { Playing: { current_turn: turn } } }) as Partial<GameSessionSnapshot>;
const starting = { state: { Starting: { pending: ["White"] } } } as Partial<GameSessionSnapshot>;
const end = (reason: GameEnd["reason"], result: GameEnd["result"] = { Win: "Black" }) => ({ reason, result }) as GameEnd;

describe("formatClock", () => {
  it.each([
    [0, "00:00"],
    [999, "00:00"],
    [307_000, "05:07"],
    [307_999, "05:07"],
    [59_999, "00:59"],
    [600_000, "10:00"],
    [7_500_000, "125:00"],
    [-500, "00:00"],
    [Number.NaN, "00:00"],
  ])("%d ms shows %s", (ms, text) => {
    expect(formatClock(ms)).toBe(text);
  });
});

describe("splitClock", () => {
  it.each([
    ["main time left above the byoyomi", 40_000, 30_000, { ms: 10_000, inByoyomi: false, inMargin: false }],
    ["main time used up", 30_000, 30_000, { ms: 30_000, inByoyomi: true, inMargin: false }],
    ["counting down the byoyomi", 12_300, 30_000, { ms: 12_300, inByoyomi: true, inMargin: false }],
    ["no byoyomi (sudden death or Fischer)", 12_300, null, { ms: 12_300, inByoyomi: false, inMargin: false }],
    ["a zero byoyomi", 5_000, 0, { ms: 5_000, inByoyomi: false, inMargin: false }],
    ["the last instant of the byoyomi", 0, 30_000, { ms: 0, inByoyomi: true, inMargin: false }],
    ["past it: the margin before time-up", -400, 30_000, { ms: 0, inByoyomi: false, inMargin: true }],
    ["the margin in sudden death", -1, null, { ms: 0, inByoyomi: false, inMargin: true }],
  ])("%s", (_name, shown, byoyomi, expected) => {
    expect(splitClock(shown, byoyomi)).toEqual(expected);
  });
});

describe("the status line and the end texts", () => {
  it.each([
    ["starting", game(starting), null, "起動中..."],
    ["playing", game(), null, "対局中"],
    ["a resignation", game({ game_end: end("Resign", { Win: "Black" }) }), null, "終局 先手の勝ち 投了"],
    ["white's win on time", game({ game_end: end("TimeUp", { Win: "White" }) }), null, "終局 後手の勝ち 時間切れ"],
    ["a draw by repetition", game({ game_end: end("Sennichite", "Draw") }), null, "終局 引き分け 千日手"],
    ["an abort has no result", game({ game_end: end("Aborted", "Draw") }), null, "終局 中断"],
    ["an engine failure", game({ game_end: end("EngineFailed", { Win: "White" }) }), null, "終局 エンジンエラー"],
    ["the recorded end wins over a later one", game({ game_end: end("TimeUp") }), end("DeclarationWin", { Win: "White" }), "終局 後手の勝ち 入玉宣言"],
  ])("%s", (_name, snapshot, recorded, text) => {
    expect(statusLine(snapshot, recorded)).toBe(text);
  });

  it("reduces the gaps of an unknown reason", () => {
    expect(endText(end("Nonsense" as GameEnd["reason"]))).toBe("終局 先手の勝ち");
  });
});

describe("side labels and move number", () => {
  it.each([
    ["Hirate", { black: "先手", white: "後手" }],
    ["Current", { black: "先手", white: "後手" }],
    [{ Handicap: "Hirate" }, { black: "先手", white: "後手" }],
    [{ Handicap: "Dropped2" }, { black: "下手", white: "上手" }],
  ] as const)("%j", (start, labels) => {
    expect(sideLabelsOf(start)).toEqual(labels);
  });

  it("names the move about to be played", () => {
    expect(moveNumber(7, 3)).toBe(7);
    expect(moveNumber(null, 0)).toBe(1);
    expect(moveNumber(undefined, 4)).toBe(5);
  });
});

describe("gameControls", () => {
  type Row = [string, Partial<GameSessionSnapshot>, [PlayerType, PlayerType], Partial<ReturnType<typeof gameControls>>];
  const rows: Row[] = [
    ["starting: only 中断", starting, ["Human", "Engine"], { takeBack: false, declare: false, instantMove: false, resign: false, abort: true, evalToggle: false }],
    ["the human's turn after one move", { ...playing("Black"), moves_played: 1 }, ["Human", "Engine"], { takeBack: false, declare: true, instantMove: false, resign: true, abort: true }],
    ["the human's turn after two moves", { ...playing("Black"), moves_played: 2 }, ["Human", "Engine"], { takeBack: true, declare: true, resign: true }],
    ["the engine's turn", { ...playing("White"), moves_played: 3 }, ["Human", "Engine"], { takeBack: false, declare: false, instantMove: true, resign: false, abort: true }],
    ["ended: only the eye", { ...playing("Black"), moves_played: 4, game_end: end("Resign") }, ["Human", "Engine"], { takeBack: false, declare: false, instantMove: false, resign: false, abort: false, evalToggle: true }],
    ["human against human", { ...playing("White"), moves_played: 2 }, ["Human", "Human"], { takeBack: true, resign: true, hasEngine: false, bothEngines: false }],
    ["engine against engine", playing("Black"), ["Engine", "Engine"], { resign: false, declare: false, instantMove: true, hasEngine: true, bothEngines: true }],
  ];
  it.each(rows)("%s", (_name, fields, players, expected) => {
    expect(gameControls(game(fields, players))).toMatchObject(expected);
  });
});

const pv = (move: string, cp: number): DisplayPv => ({ move_texts: [move, "△同歩"], moves: [], score: [cp, "CpExact"], text: null, terminal: null }) as unknown as DisplayPv;
const thinking = (moves: string[], fields: Partial<EngineThinkingState> = {}): EngineThinkingState =>
  ({
    thinking_for: "White",
    is_active: true,
    current_info: { depth: 12, nps: 250_000, nodes: 1_500_000, time: 2_300 },
    display_pvs: moves.map((move, i) => pv(move, 100 - i)),
    is_ponder: false,
    ...fields,
  }) as EngineThinkingState;

describe("thinkingTable", () => {
  it("human against human has no thinking", () => {
    const table = thinkingTable(game({}, ["Human", "Human"]), true, thresholds);
    expect(table).toEqual({ rows: [], isAnalyzing: false, status: null, emptyMessage: "エンジンの思考はありません" });
  });

  it("one engine side shows only its first line, marked with its side and ponder", () => {
    const snapshot = game({ ...playing("Black"), white_engine_thinking: thinking(["▲7六歩", "▲2六歩"], { is_ponder: true }) });
    const table = thinkingTable(snapshot, true, thresholds);
    expect(table.rows.map((row) => [row.rankLabel, row.move, row.isPonder])).toEqual([["☖", "▲7六歩", true]]);
    expect(table.status).toEqual({ depth: "12", nps: "250k", nodes: "1.5M", time: "2.3s" });
    expect(table.isAnalyzing).toBe(true);
    expect(table.emptyMessage).toBe("あなたの手番です");
  });

  it("both engines: black's line first, the active side's status", () => {
    const snapshot = game(
      {
        ...playing("White"),
        black_engine_thinking: thinking(["▲2六歩"], { thinking_for: "Black", is_active: false }),
        white_engine_thinking: thinking(["△8四歩", "△3四歩"], { current_info: { depth: 3, nps: 0, nodes: 10, time: 100 } as never }),
      },
      ["Engine", "Engine"],
    );
    const table = thinkingTable(snapshot, true, thresholds);
    expect(table.rows.map((row) => [row.rank, row.rankLabel, row.move])).toEqual([
      [1, "☗", "▲2六歩"],
      [2, "☖", "△8四歩"],
    ]);
    expect(table.status).toEqual({ depth: "3", nps: "-", nodes: "10", time: "0.1s" });
    expect(table.emptyMessage).toBeUndefined();
  });

  it("a finished search keeps its line but no status", () => {
    const snapshot = game({ ...playing("Black"), white_engine_thinking: thinking(["△8四歩"], { is_active: false }) });
    const table = thinkingTable(snapshot, true, thresholds);
    expect([table.rows.length, table.status, table.isAnalyzing]).toEqual([1, null, false]);
  });

  it("hidden evaluations show nothing but the hint", () => {
    const snapshot = game({ ...playing("White"), white_engine_thinking: thinking(["△8四歩"]) });
    expect(thinkingTable(snapshot, false, thresholds)).toEqual({ rows: [], isAnalyzing: false, status: null, emptyMessage: gameText.hiddenEvaluation });
  });

  it("while starting the table keeps its own default text", () => {
    expect(thinkingTable(game(starting), true, thresholds).emptyMessage).toBeUndefined();
  });
});

describe("the declaration card's place", () => {
  it.each([
    ["a button high in the window opens it below", { top: 100, bottom: 132, right: 900 }, 800, { top: 138, maxHeight: 654 }],
    ["a button near the bottom opens it above, as tall as the room there", { top: 600, bottom: 632, right: 900 }, 640, { bottom: 46, maxHeight: 586 }],
  ] as const)("%s", (_what, anchor, height, expected) => {
    expect(cardPlacement(anchor, height, 1024)).toMatchObject({ position: "fixed", right: 124, ...expected });
  });
});
