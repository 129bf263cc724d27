import { describe, expect, it } from "vitest";
import type { EvalScore, TerminalResult } from "../generated/commands";
import {
  barShares,
  evaluationLabel,
  evaluationLabelFromParts,
  isMateScore,
  scoreSortValue,
  shareLabelShown,
  terminalLabel,
  terminalScoreValue,
  winRateOf,
} from "./evaluation";

const thresholds = { even: 300, advantage: 800, superior: 1500 };

describe("the strip's rows", () => {
  it.each<[EvalScore, string, number, number, boolean, boolean]>([
    // score, label, left %, right %, left text shown, right text shown
    [[0, "CpExact"], "互角(+0)", 50, 50, true, true],
    [[300, "CpExact"], "先手有利(+300)", 62, 38, true, true],
    [[-800, "CpLowerbound"], "後手優勢(-800)", 21, 79, true, true],
    [[1500, "CpExact"], "先手勝勢(+1500)", 92, 8, true, false],
    [[-1600, "CpUpperbound"], "後手勝勢(-1600)", 6, 94, false, true],
    [[120, "CpExact"], "互角(+120)", 55, 45, true, true],
    [[900, "CpExact"], "先手優勢(+900)", 82, 18, true, true],
    [[5, "MateExact"], "先手勝ち(詰み 5手)", 100, 0, true, false],
    [[7, "MateLowerbound"], "先手勝ち(詰み 7手)", 100, 0, true, false],
    [[-3, "MateSignOnly"], "後手勝ち(詰み ?手)", 0, 100, false, true],
    [[0, "MateExact"], "後手勝ち(詰み 0手)", 0, 100, false, true],
  ])("%j → %s", (score, label, left, right, leftShown, rightShown) => {
    expect(evaluationLabel(score, thresholds)).toBe(label);
    const shares = barShares(winRateOf(score, 600));
    expect(shares).toEqual({ left, right });
    expect([shareLabelShown(shares.left), shareLabelShown(shares.right)]).toEqual([leftShown, rightShown]);
  });

  it("writes '-' without an evaluation", () => expect(evaluationLabel(null, thresholds)).toBe("-"));

  it("rounds halves up; a left share of 15 is written, one of 14 is not", () => {
    expect(barShares(0.625)).toEqual({ left: 63, right: 37 });
    expect(barShares(0.149)).toEqual({ left: 15, right: 85 });
    expect(shareLabelShown(barShares(0.149).left)).toBe(true);
    expect(shareLabelShown(barShares(0.144).left)).toBe(false);
    expect(barShares(0.144).right).toBe(86);
  });

  it("follows other thresholds", () => {
    expect(evaluationLabel([100, "CpExact"], { even: 100, advantage: 200, superior: 300 })).toBe("先手有利(+100)");
  });
});

describe("terminal results", () => {
  it.each<[TerminalResult, string, number]>([
    [{ kind: "Mate", winner: "Black", plies: 5 }, "先手勝ち(詰み 5手)", 10000],
    [{ kind: "Resign", winner: "White", plies: 0 }, "後手勝ち(投了)", -10000],
    [{ kind: "DeclarationWin", winner: "Black", plies: 3 }, "先手勝ち(宣言 3手)", 10000],
    [{ kind: "Mate", winner: "White", plies: 0 }, "後手勝ち(詰み)", -10000],
  ])("%j → %s", (terminal, label, value) => {
    expect(terminalLabel(terminal)).toBe(label);
    expect(terminalScoreValue(terminal)).toBe(value);
  });
});

describe("numbers", () => {
  it.each<[EvalScore | null, number]>([
    [null, 0],
    [[-250, "CpExact"], -250],
    [[3, "MateExact"], 10000],
    [[-3, "MateSignOnly"], -10000],
  ])("sorts %j as %d", (score, value) => expect(scoreSortValue(score)).toBe(value));

  it("gives the win rate with the constant", () => {
    expect(winRateOf([300, "CpExact"], 600)).toBeCloseTo(0.6225, 4);
    expect(winRateOf([600, "CpExact"], 600)).toBeCloseTo(0.7311, 4);
    expect(winRateOf(null, 600)).toBe(0.5);
    expect(winRateOf([-1, "MateExact"], 600)).toBe(0);
  });

  it("tells mates apart", () => {
    expect(isMateScore([1, "MateUpperbound"])).toBe(true);
    expect(isMateScore([1, "CpExact"])).toBe(false);
    expect(isMateScore(null)).toBe(false);
  });

  it.each([
    [120, false, null, "互角(+120)"],
    [-5, true, 9, "後手勝ち(詰み 9手)"],
    [5, true, null, "先手勝ち(詰み ?手)"],
    [null, false, null, "-"],
  ])("labels parts %j %j %j as %s", (value, mate, length, label) =>
    expect(evaluationLabelFromParts(value, mate, length, thresholds)).toBe(label),
  );
});
