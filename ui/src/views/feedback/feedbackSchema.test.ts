import { describe, expect, it } from "vitest";
import {
  feedbackLimits,
  feedbackSchema,
  firstFieldInError,
  initialFeedbackValues,
  type FeedbackFormValues,
  type FeedbackTextField,
} from "./feedbackSchema";

// A character outside the Basic Multilingual Plane: two UTF-16 code units.
const ASTRAL = "𠮷";
const validOpinion: FeedbackFormValues = { ...initialFeedbackValues, detail: "盤面が見やすい" };
const validBug: FeedbackFormValues = { ...initialFeedbackValues, kind: "Bug", summary: "落ちる", steps: "1. 開く" };
const validFor = (field: FeedbackTextField) =>
  field === "summary" || field === "steps" || field === "expected" ? validBug : validOpinion;

describe("feedbackSchema limits, counted in UTF-16 code units", () => {
  const limits: [FeedbackTextField, number][] = [
    ["summary", 200],
    ["detail", 5000],
    ["steps", 5000],
    ["expected", 2000],
    ["context", 2000],
    ["contact", 200],
    ["name", 100],
  ];

  it("has the form's seven limits", () => {
    expect(Object.entries(feedbackLimits).sort()).toEqual([...limits].sort());
  });

  // The contact must also look like an address to pass; its limit is checked with one that does.
  const filling = (field: FeedbackTextField, units: number, astral: boolean) => {
    const unit = astral ? ASTRAL : "あ";
    const body = unit.repeat(Math.floor(units / unit.length)) + "a".repeat(units % unit.length);
    if (field !== "contact") return body;
    const tail = "@example.jp";
    return body.slice(0, units - tail.length) + tail;
  };

  describe.each(limits)("%s (%i)", (field, limit) => {
    it.each([
      ["at the limit with BMP characters", limit, false, undefined],
      ["one unit over with BMP characters", limit + 1, false, `${limit}文字以内で入力してください`],
      ["at the limit with astral characters", limit, true, undefined],
      ["one unit over with astral characters", limit + 1, true, `${limit}文字以内で入力してください`],
    ])("%s", (_, units, astral, message) => {
      const text = filling(field, units, astral);
      expect(text.length).toBe(units);
      expect(feedbackSchema({ ...validFor(field), [field]: text })[field]).toBe(message);
    });
  });

  it("counts an astral character as two, so half as many fit", () => {
    expect(feedbackSchema({ ...validOpinion, name: ASTRAL.repeat(50) }).name).toBeUndefined();
    expect(feedbackSchema({ ...validOpinion, name: ASTRAL.repeat(51) }).name).toBe("100文字以内で入力してください");
  });

  it("checks the other kind's fields for their limits only", () => {
    const errors = feedbackSchema({ ...validOpinion, summary: "x".repeat(201), steps: "" });
    expect(errors).toEqual({ summary: "200文字以内で入力してください" });
  });
});

describe("feedbackSchema required fields per kind", () => {
  it.each<[string, Partial<FeedbackFormValues>, Record<string, string>]>([
    ["an opinion with a detail", validOpinion, {}],
    ["an opinion without a detail", { detail: "" }, { detail: "内容を入力してください" }],
    ["an opinion whose detail is only spaces", { detail: " \n\t　" }, { detail: "内容を入力してください" }],
    ["an opinion ignores the bug's empty fields", { ...validOpinion, summary: "", steps: "" }, {}],
    ["a bug with a summary and steps", validBug, {}],
    ["a bug without steps", { ...validBug, steps: "  " }, { steps: "再現手順を入力してください" }],
    [
      "a bug without summary and steps shows both",
      { kind: "Bug", summary: "", steps: "" },
      { summary: "症状を入力してください", steps: "再現手順を入力してください" },
    ],
    ["a bug ignores the opinion's empty detail", { ...validBug, detail: "" }, {}],
    ["a bug with a frequency", { ...validBug, frequency: "Sometimes" }, {}],
    ["a frequency that is none of the three", { ...validBug, frequency: "Daily" as never }, { frequency: "発生頻度を選択してください" }],
    ["a kind that is neither", { ...validOpinion, kind: "Praise" as never }, { kind: "報告の種類を選択してください" }],
  ])("%s", (_, change, expected) => {
    expect(feedbackSchema({ ...initialFeedbackValues, ...change })).toEqual(expected);
  });

  it("puts the focus on the first field in error in the form's order", () => {
    const errors = feedbackSchema({ ...initialFeedbackValues, kind: "Bug", contact: "a", summary: "", steps: "" });
    expect(firstFieldInError("Bug", errors)).toBe("summary");
    expect(firstFieldInError("Bug", { contact: "x", steps: "y" })).toBe("steps");
    expect(firstFieldInError("Opinion", { contact: "x", summary: "hidden" })).toBe("contact");
    expect(firstFieldInError("Opinion", {})).toBeUndefined();
  });
});

describe("feedbackSchema e-mail rule", () => {
  const bad = "メールアドレスの形式が正しくありません";
  it.each([
    ["", undefined],
    ["   ", undefined],
    ["someone@example.com", undefined],
    ["  someone@example.com  ", undefined],
    ["a.b+c@sub.example.co.jp", undefined],
    ["山田@例え.日本", undefined],
    ["a@b.c", undefined],
    ["a", bad],
    ["a@", bad],
    ["@example.com", bad],
    ["someone@example", bad],
    ["someone@.com", bad],
    ["someone@example.", bad],
    ["some one@example.com", bad],
    ["someone@exa mple.com", bad],
    ["someone@example.com\u3000x", bad],
    ["a@@example.com", bad],
    ["a@b@example.com", bad],
  ])("%j", (contact, message) => {
    expect(feedbackSchema({ ...validOpinion, contact }).contact).toBe(message);
  });
});
