import { describe, expect, it } from "vitest";
import type { DisplayPv, NodeDisplayPvs } from "../../generated/commands";
import {
  alignLines,
  candidateOptions,
  DEFAULT_MULTI_PV,
  DEFAULT_THINK_TIME_MS,
  formatCount,
  formatSeconds,
  gameEndReasonText,
  gameResultText,
  plainLine,
  searchStatus,
  storedRows,
  thinkTimeOptions,
  toPvRows,
} from "./pvFormat";
import { searchStatusText } from "../../messages/evaluationText";

const thresholds = { even: 300, advantage: 800, superior: 1500 };
const line = (texts: string[], score: DisplayPv["score"] = [120, "CpExact"], terminal: DisplayPv["terminal"] = null) =>
  ({ move_texts: texts, moves: [], score, text: null, terminal }) as DisplayPv;

describe("formatCount", () => {
  it.each([
    [null, "-"],
    [undefined, "-"],
    [Number.NaN, "-"],
    [Number.POSITIVE_INFINITY, "-"],
    [-1, "-"],
    [0, "0"],
    [999, "999"],
    [999.9, "999"],
    [1000, "1k"],
    [1500, "2k"],
    [999_999, "1000k"],
    [1_000_000, "1.0M"],
    [999_999_999, "1000.0M"],
    [1_000_000_000, "1.0G"],
    [2_500_000_000, "2.5G"],
  ])("%s → %s", (value, expected) => expect(formatCount(value)).toBe(expected));
});

describe("formatSeconds", () => {
  it.each([
    [null, "-"],
    [Number.NaN, "-"],
    [-5, "-"],
    [0, "0.0s"],
    [12_345, "12.3s"],
    [999, "1.0s"],
  ])("%s → %s", (ms, expected) => expect(formatSeconds(ms)).toBe(expected));
});

describe("the search status", () => {
  it.each([
    ["a full report", { depth: 12, nps: 1_500_000, nodes: 2_500_000_000 }, 12_345, "深さ:12 nps:1.5M ノード数:2.5G 思考時間:12.3s"],
    ["nothing known yet", null, 0, "深さ:0 nps:- ノード数:- 思考時間:0.0s"],
    ["a zero speed", { depth: 1, nps: 0, nodes: 999 }, null, "深さ:1 nps:- ノード数:999 思考時間:-"],
  ])("%s", (_, info, time, expected) => expect(searchStatusText(searchStatus(info, time))).toBe(expected));
});

describe("toPvRows", () => {
  it("ranks the lines in order and labels each by its score or its end", () => {
    const rows = toPvRows(
      [
        line(["▲７六歩(77)", "△３四歩(33)", "▲２六歩(27)"]),
        line(["▲２六歩(27)"], [-900, "CpExact"]),
        line([], null),
        line(["▲１二角成"], [3, "MateExact"], { kind: "Mate", winner: "Black", plies: 3 }),
      ],
      thresholds,
    );
    expect(rows.map((r) => [r.rank, r.move, r.score, r.continuation])).toEqual([
      [1, "▲７六歩(77)", "互角(+120)", "△３四歩(33) ▲２六歩(27)"],
      [2, "▲２六歩(27)", "後手優勢(-900)", ""],
      [3, "-", "-", ""],
      [4, "▲１二角成", "先手勝ち(詰み 3手)", ""],
    ]);
  });

  it("gives a stored game one row per side that has a line, marked with the side and its pondering", () => {
    const game = (black: boolean, white: boolean): NodeDisplayPvs => ({
      Game: {
        black: black ? { profile_name: "A", display_pvs: [line(["▲７六歩"]), line(["▲２六歩"])], is_ponder: false } : null,
        white: white ? { profile_name: "B", display_pvs: [line(["△３四歩"])], is_ponder: true } : { profile_name: "B", display_pvs: [], is_ponder: false },
      },
    });
    expect(storedRows(game(true, true), thresholds).map((r) => [r.rankLabel, r.move, r.isPonder])).toEqual([
      ["☗", "▲７六歩", false],
      ["☖", "△３四歩", true],
    ]);
    expect(storedRows(game(false, false), thresholds)).toEqual([]);
    expect(storedRows({ Review: { profile_name: "A", display_pvs: [line(["▲７六歩"])] } }, thresholds)).toHaveLength(1);
    expect(storedRows(null, thresholds)).toEqual([]);
  });
});

describe("line alignment", () => {
  it("pads every token to its column's widest with U+3000 and joins with one space", () => {
    const rows = [
      { move: "▲７六歩", continuation: "△３四歩 ▲２二角成" },
      { move: "▲２六歩(27)", continuation: "  △８四歩 " },
      { move: "▲同", continuation: "" },
    ];
    const pad = (n: number) => "\u3000".repeat(n);
    expect(alignLines(rows)).toEqual([
      `▲７六歩${pad(4)} △３四歩 ▲２二角成`,
      `▲２六歩(27) △８四歩${pad(0)}`,
      `▲同${pad(6)}`,
    ]);
  });

  it.each([
    [{ move: "▲７六歩", continuation: "△３四歩" }, "▲７六歩 △３四歩"],
    [{ move: "▲７六歩", continuation: "" }, "▲７六歩"],
    [{ move: "", continuation: "△３四歩" }, "△３四歩"],
  ])("keeps the plain line for the hover title: %j", (row, expected) => expect(plainLine(row)).toBe(expected));
});

describe("game-end texts", () => {
  it.each([
    ["Resign", "投了"],
    ["TimeUp", "時間切れ"],
    ["IllegalMove", "反則負け"],
    ["Checkmate", "詰み"],
    ["DeclarationWin", "入玉宣言"],
    ["Sennichite", "千日手"],
    ["Jishogi", "持将棋"],
    ["DrawByAgreement", "合意"],
    ["OuteSennichite", "連続王手の千日手"],
    ["ForfeitWin", "不戦勝"],
    ["Aborted", "中断"],
    ["EngineFailed", "エンジンエラー"],
    ["Unheard", ""],
    ["toString", ""],
  ])("%s → %s", (reason, expected) => expect(gameEndReasonText(reason)).toBe(expected));

  it.each([
    [{ result: { Win: "Black" }, reason: "Resign" }, "先手の勝ち"],
    [{ result: { Win: "White" }, reason: "TimeUp" }, "後手の勝ち"],
    [{ result: "Draw", reason: "Sennichite" }, "引き分け"],
    [{ result: "Draw", reason: "Aborted" }, ""],
    [{ result: { Win: "Black" }, reason: "EngineFailed" }, ""],
  ] as const)("%j → %s", (end, expected) => expect(gameResultText(end)).toBe(expected));
});

describe("the review's choices", () => {
  it("starts with 3 candidates and 30 seconds, both among the options", () => {
    expect(DEFAULT_MULTI_PV).toBe(3);
    expect(DEFAULT_THINK_TIME_MS).toBe(30_000);
    expect(thinkTimeOptions.map((o) => `${o.value}:${o.label}`)).toEqual([
      "0:無制限", "10000:10秒", "15000:15秒", "30000:30秒", "60000:1分", "120000:2分", "180000:3分", "300000:5分",
    ]);
    expect(candidateOptions.map((o) => o.label)).toEqual(["1手", "2手", "3手", "4手", "5手", "6手", "7手", "8手", "9手", "10手"]);
  });
});
