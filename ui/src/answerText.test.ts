import { describe, expect, it } from "vitest";
import { AnswerText } from "./answerText";

const base = "0123456789abcdefghij";

describe("an answer's text in pieces", () => {
  it.each([
    ["the base copied whole", [[0, 20]], base],
    ["a change between two copies", [[0, 5], "XY", [7, 13]], base.slice(0, 5) + "XY" + base.slice(7)],
    ["new text only", ["new"], "new"],
    ["empty copies and texts left out", [[3, 0], "", [0, 2]], "01"],
    ["copies out of order", [[10, 10], [0, 10]], base.slice(10) + base.slice(0, 10)],
  ] as [string, ([number, number] | string)[], string][])("%s", (_what, parts, expected) => {
    // The same from a base that came whole and from one that came in pieces.
    for (const from of [AnswerText.of(base), AnswerText.ofPieces([base.slice(0, 6), "", base.slice(6, 13), base.slice(13)])]) {
      const told = AnswerText.joined(from, parts);
      expect(told.length).toBe(expected.length);
      for (const [start, end] of [[0, expected.length], [2, 9], [5, 7], [8, 30], [4, 4]]) {
        expect(told.slice(start, end)).toBe(expected.slice(start, end));
      }
      for (const needle of ["0", "56", "9a", "XY5", "j", "hij", "zz", "ab"]) {
        for (const at of [0, 3, 9]) expect(told.indexOf(needle, at)).toBe(expected.indexOf(needle, at));
      }
      for (const at of [0, 4, 6, 12].filter((at) => at + 7 <= expected.length)) {
        expect(told.startsWith(expected.slice(at, at + 7), at)).toBe(true);
        expect(told.startsWith(`${expected.slice(at, at + 6)}~`, at)).toBe(false);
      }
      expect(String(told)).toBe(expected);
    }
  });

  it("refuses a copy reaching past the base", () => {
    expect(() => AnswerText.joined(AnswerText.of(base), [[15, 6]])).toThrow(/past the text/);
  });

  it("finds a range of an earlier answer where copies carried it, and only there", () => {
    const first = AnswerText.ofPieces([base.slice(0, 8), base.slice(8)]);
    const list = first.originOf(4, 12);
    expect(list).toHaveLength(2);
    const second = AnswerText.joined(first, ["new", [2, 14], "x"]);
    expect(second.whereIs(list)).toBe(5);
    expect(second.slice(5, 13)).toBe(base.slice(4, 12));
    // Carried through a third answer, the range keeps its sources.
    const third = AnswerText.joined(second, [[3, 14]]);
    expect(third.whereIs(list)).toBe(2);
    // Cut by a change, or another text with the same characters, it is not found.
    expect(AnswerText.joined(first, [[0, 8], "-", [9, 11]]).whereIs(list)).toBeNull();
    expect(AnswerText.joined(first, [[0, 6], [7, 13]]).whereIs(list)).toBeNull();
    expect(AnswerText.of(base).whereIs(list)).toBeNull();
  });

  it("refers to the whole text once it was built, and builds one past too many pieces", () => {
    const told = AnswerText.joined(AnswerText.of(base), [[0, 5], "XY", [7, 13]]);
    const range = told.originOf(0, 5);
    expect(told.originOf(3, 8)).toHaveLength(3);
    const whole = String(told);
    expect(told.originOf(3, 8)).toEqual([{ source: whole, id: expect.any(Number), from: 3, to: 8 }]);
    expect(told.whereIs(range)).toBeNull();
    const many = AnswerText.joined(AnswerText.of(base), Array.from({ length: 600 }, (_, i) => (i % 2 ? [i % 20, 1] : "-") as [number, number] | string));
    expect(many.originOf(0, many.length)).toHaveLength(1);
  });
});
