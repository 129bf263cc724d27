import { describe, expect, it } from "vitest";
import {
  THRESHOLD_INTEGER_MESSAGE,
  THRESHOLD_ORDER_MESSAGE,
  checkThresholds,
  parseAnimationDuration,
  parsePositiveInt,
  parseWinRateConstant,
  thresholdsAtDefault,
} from "./settingsValues";

describe("parsePositiveInt", () => {
  it.each<[string, number | null]>([
    ["300", 300],
    ["12.5", 12],
    ["12.7", 12],
    ["  42", 42],
    ["+7", 7],
    ["0300", 300],
    ["1e3", 1],
    ["5abc", 5],
    ["-5", null],
    ["0", null],
    ["-0", null],
    ["", null],
    ["abc", null],
    [".5", null],
    ["99999999999999999999", null],
  ])("%j -> %j", (text, expected) => expect(parsePositiveInt(text)).toBe(expected));
});

describe("checkThresholds", () => {
  const none = { even: false, advantage: false, superior: false };
  it.each<[string, [string, string, string], Partial<typeof none>, string | null]>([
    ["rising values", ["300", "800", "1500"], {}, null],
    ["a repeated superior value", ["300", "800", "800"], { superior: true }, THRESHOLD_ORDER_MESSAGE],
    ["advantage below even", ["900", "800", "1500"], { advantage: true }, THRESHOLD_ORDER_MESSAGE],
    ["an empty even field", ["", "800", "1500"], { even: true }, THRESHOLD_INTEGER_MESSAGE],
    ["a negative value", ["-5", "800", "1500"], { even: true }, THRESHOLD_INTEGER_MESSAGE],
    ["zero", ["300", "0", "1500"], { advantage: true }, THRESHOLD_INTEGER_MESSAGE],
    // Without an advantage value the superior field has nothing to rise above.
    ["a missing middle value", ["300", "x", "100"], { advantage: true }, THRESHOLD_INTEGER_MESSAGE],
    ["a missing value beside a wrong order", ["900", "800", ""], { advantage: true, superior: true }, THRESHOLD_INTEGER_MESSAGE],
    ["decimals read as their integer part", ["300.9", "800.1", "1500"], {}, null],
  ])("%s", (_, [even, advantage, superior], errors, message) => {
    const result = checkThresholds({ even, advantage, superior });
    expect(result.errors).toEqual({ ...none, ...errors });
    expect(result.message).toBe(message);
    expect(result.valid !== null).toBe(message === null);
  });

  it("sends the integers it read", () => {
    expect(checkThresholds({ even: "12.5", advantage: " 40", superior: "0100" }).valid).toEqual({
      even: 12,
      advantage: 40,
      superior: 100,
    });
  });

  it.each<[[string, string, string], boolean]>([
    [["300", "800", "1500"], true],
    [["0300", "800", "1500"], false],
    [["300", "800", "1500 "], false],
    [["301", "800", "1500"], false],
  ])("%j at the defaults: %s", ([even, advantage, superior], expected) =>
    expect(thresholdsAtDefault({ even, advantage, superior })).toBe(expected),
  );
});

describe("parseWinRateConstant", () => {
  it.each<[string, number | null]>([
    ["600", 600],
    ["0.5", 0.5],
    ["  750.25 ", 750.25],
    ["1e3", 1000],
    ["0", null],
    ["-10", null],
    ["", null],
    ["abc", null],
    ["600px", null],
  ])("%j -> %j", (text, expected) => expect(parseWinRateConstant(text)).toBe(expected));
});

describe("parseAnimationDuration", () => {
  it.each<[string, number | null]>([
    ["0.15", 0.15],
    ["2", 1],
    ["1", 1],
    ["0", 0.01],
    ["0.001", 0.01],
    ["-3", 0.01],
    ["0.5 ", 0.5],
    [".25", 0.25],
    ["", null],
    ["  ", null],
    ["abc", null],
    ["0.5s", null],
  ])("%j -> %j", (text, expected) => expect(parseAnimationDuration(text)).toBe(expected));
});
