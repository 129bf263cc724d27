import { describe, expect, it } from "vitest";
import type { FeedbackInput } from "../../generated/commands";
import { clampToLimit, initialFeedbackValues, toFeedbackInput, type FeedbackFormValues } from "./feedbackSchema";

const everything: FeedbackFormValues = {
  kind: "Opinion",
  summary: " 症状 ",
  detail: "  内容\n2行目  ",
  steps: " 1. 開く ",
  expected: " 開けること ",
  frequency: "Once",
  context: "  解析中 ",
  contact: "  someone@example.com ",
  name: " 山田 ",
};

describe("toFeedbackInput", () => {
  it.each<[string, Partial<FeedbackFormValues>, FeedbackInput]>([
    [
      "an opinion sends its own fields trimmed, never the bug's",
      {},
      {
        kind: "Opinion",
        summary: null,
        detail: "内容\n2行目",
        steps: null,
        expected: null,
        frequency: null,
        context: "解析中",
        contact: "someone@example.com",
        name: "山田",
      },
    ],
    [
      "a bug sends its own fields trimmed, never the opinion's",
      { kind: "Bug" },
      {
        kind: "Bug",
        summary: "症状",
        detail: null,
        steps: "1. 開く",
        expected: "開けること",
        frequency: "Once",
        context: null,
        contact: "someone@example.com",
        name: "山田",
      },
    ],
    [
      "an opinion with only a detail sends the optional fields as null",
      { ...initialFeedbackValues, detail: "良い" },
      { kind: "Opinion", summary: null, detail: "良い", steps: null, expected: null, frequency: null, context: null, contact: null, name: null },
    ],
    [
      "a bug without a frequency or optional texts sends them as null; spaces count as empty",
      { ...initialFeedbackValues, kind: "Bug", summary: "a", steps: "b", expected: "  ", contact: " 　", name: "\n" },
      { kind: "Bug", summary: "a", detail: null, steps: "b", expected: null, frequency: null, context: null, contact: null, name: null },
    ],
  ])("%s", (_, change, expected) => {
    const input = toFeedbackInput({ ...everything, ...change });
    expect(input).toEqual(expected);
    // Every key is always there, null or not.
    expect(Object.keys(input).sort()).toEqual(Object.keys(expected).sort());
  });

  it("sends a text with a lone surrogate as well-formed text of the same length", () => {
    const input = toFeedbackInput({ ...initialFeedbackValues, detail: "a\uD842b\uDFB7" });
    expect(input.detail).toBe("a\uFFFDb\uFFFD");
    expect(toFeedbackInput({ ...initialFeedbackValues, detail: "𠮷" }).detail).toBe("𠮷");
  });
});

describe("clampToLimit", () => {
  it.each([
    ["within the limit", "abc", 5, "abc"],
    ["at the limit", "abcde", 5, "abcde"],
    ["over the limit", "abcdef", 5, "abcde"],
    ["an astral character that fits", "abc𠮷", 5, "abc𠮷"],
    ["an astral character across the cut is left out whole", "abcd𠮷", 5, "abcd"],
    ["astral characters only", "𠮷𠮷𠮷", 5, "𠮷𠮷"],
  ])("%s", (_, text, limit, kept) => {
    expect(clampToLimit(text, limit)).toBe(kept);
  });
});
