import type { FeedbackFrequency, FeedbackInput, FeedbackKind } from "../../generated/commands";
import { feedbackText, limitMessage } from "../../messages/feedbackText";

// The feedback form's values, their limits and the rules checked before anything is sent. The
// backend only cuts each text at the same limits (counting whole characters, so a text this form
// accepts always arrives whole); which fields a kind needs is decided here.

export type FeedbackTextField = "summary" | "detail" | "steps" | "expected" | "context" | "contact" | "name";
export type FeedbackField = FeedbackTextField | "kind" | "frequency";

export interface FeedbackFormValues {
  kind: FeedbackKind;
  summary: string;
  detail: string;
  steps: string;
  expected: string;
  // Empty while no choice was made.
  frequency: FeedbackFrequency | "";
  context: string;
  contact: string;
  name: string;
}

// Limits in UTF-16 code units, as the text controls count: a character outside the Basic
// Multilingual Plane takes two.
export const feedbackLimits: Record<FeedbackTextField, number> = {
  summary: 200,
  detail: 5000,
  steps: 5000,
  expected: 2000,
  context: 2000,
  contact: 200,
  name: 100,
};

export const frequencyOptions: { value: FeedbackFrequency; label: string }[] = [
  { value: "Always", label: feedbackText.always },
  { value: "Sometimes", label: feedbackText.sometimes },
  { value: "Once", label: feedbackText.once },
];

export const initialFeedbackValues: FeedbackFormValues = {
  kind: "Opinion",
  summary: "",
  detail: "",
  steps: "",
  expected: "",
  frequency: "",
  context: "",
  contact: "",
  name: "",
};

// The fields in the order the form shows them for each kind: the first one in error takes the focus.
export const fieldOrder: Record<FeedbackKind, FeedbackField[]> = {
  Opinion: ["detail", "context", "name", "contact"],
  Bug: ["summary", "steps", "expected", "frequency", "name", "contact"],
};

const textFields = Object.keys(feedbackLimits) as FeedbackTextField[];


// A local part and a domain without white space or a second at sign, the domain with a full stop
// inside it.
const emailPattern = /^[^\s@]+@[^\s@]+\.[^\s@]+$/u;

export function isEmailAddress(text: string): boolean {
  return emailPattern.test(text);
}

export type FeedbackErrors = Partial<Record<FeedbackField, string>>;

// Every rule that fails, one message per field (a field over its limit shows only that).
export function feedbackSchema(values: FeedbackFormValues): FeedbackErrors {
  const errors: FeedbackErrors = {};
  const fail = (field: FeedbackField, message: string) => {
    errors[field] ??= message;
  };
  for (const field of textFields) {
    if (values[field].length > feedbackLimits[field]) fail(field, limitMessage(feedbackLimits[field]));
  }
  if (values.kind !== "Opinion" && values.kind !== "Bug") fail("kind", feedbackText.chooseKind);
  if (values.frequency !== "" && !frequencyOptions.some((option) => option.value === values.frequency)) {
    fail("frequency", feedbackText.chooseFrequency);
  }
  if (values.kind === "Opinion" && values.detail.trim() === "") fail("detail", feedbackText.enterDetail);
  if (values.kind === "Bug") {
    if (values.summary.trim() === "") fail("summary", feedbackText.enterSummary);
    if (values.steps.trim() === "") fail("steps", feedbackText.enterSteps);
  }
  const contact = values.contact.trim();
  if (contact !== "" && !isEmailAddress(contact)) fail("contact", feedbackText.badEmail);
  return errors;
}

// The field that takes the focus after a failed attempt: the first in error in the form's order.
export function firstFieldInError(kind: FeedbackKind, errors: FeedbackErrors): FeedbackField | undefined {
  return fieldOrder[kind].find((field) => errors[field] !== undefined) ?? (errors.kind ? "kind" : undefined);
}

// A text as it may leave the page: a lone surrogate (half of a pasted character) becomes U+FFFD,
// which the backend's JSON reader accepts; the length in code units stays the same.
function wellFormed(text: string): string {
  return text.replace(/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g, "\uFFFD");
}

const trimmed = (text: string) => wellFormed(text.trim());
const trimmedOrNull = (text: string) => (text.trim() === "" ? null : trimmed(text));

// The argument of `submit_feedback`: the chosen kind's fields, trimmed; the other kind's fields,
// even when typed before the kind changed, are never sent.
export function toFeedbackInput(values: FeedbackFormValues): FeedbackInput {
  const person = { contact: trimmedOrNull(values.contact), name: trimmedOrNull(values.name) };
  if (values.kind === "Opinion") {
    return {
      kind: "Opinion",
      summary: null,
      detail: trimmed(values.detail),
      steps: null,
      expected: null,
      frequency: null,
      context: trimmedOrNull(values.context),
      ...person,
    };
  }
  return {
    kind: "Bug",
    summary: trimmed(values.summary),
    detail: null,
    steps: trimmed(values.steps),
    expected: trimmedOrNull(values.expected),
    frequency: values.frequency === "" ? null : values.frequency,
    context: null,
    ...person,
  };
}

// A typed or pasted text cut to the field's limit, never between the two halves of a character.
export function clampToLimit(text: string, limit: number): string {
  if (text.length <= limit) return text;
  const cut = text.slice(0, limit);
  const last = cut.charCodeAt(cut.length - 1);
  return last >= 0xd800 && last <= 0xdbff ? cut.slice(0, -1) : cut;
}
