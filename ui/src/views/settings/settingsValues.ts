import { settingsText } from "../../messages/settingsText";

// The text-to-value rules of the settings fields: what a typed text means, when it is in error and
// what is sent for it. Kept apart from the pages so each rule can be checked on its own.

export const DEFAULT_THRESHOLDS = { even: 300, advantage: 800, superior: 1500 } as const;
export const DEFAULT_WIN_RATE_CONSTANT = 600;
export const MIN_ANIMATION_DURATION = 0.01;
export const MAX_ANIMATION_DURATION = 1;

// The decimal integer at the start of the text, read as `parseInt` reads it (leading spaces and a
// sign allowed, reading stops at the first other character); null unless it is above 0. A number
// too large to be held exactly is refused rather than sent rounded.
export function parsePositiveInt(text: string): number | null {
  const value = Number.parseInt(text, 10);
  if (!Number.isSafeInteger(value) || value <= 0) return null;
  return value;
}

export const THRESHOLD_ORDER_MESSAGE = settingsText.thresholdOrder;
export const THRESHOLD_INTEGER_MESSAGE = settingsText.thresholdInteger;

export interface ThresholdTexts {
  even: string;
  advantage: string;
  superior: string;
}

export interface ThresholdCheck {
  errors: { even: boolean; advantage: boolean; superior: boolean };
  message: string | null;
  // The three values to send, present only when all three are valid and rise strictly.
  valid: { even: number; advantage: number; superior: number } | null;
}

export function checkThresholds(texts: ThresholdTexts): ThresholdCheck {
  const even = parsePositiveInt(texts.even);
  const advantage = parsePositiveInt(texts.advantage);
  const superior = parsePositiveInt(texts.superior);
  const errors = {
    even: even === null,
    advantage: advantage === null || (even !== null && advantage <= even),
    superior: superior === null || (advantage !== null && superior <= advantage),
  };
  if (even === null || advantage === null || superior === null) {
    return { errors, message: THRESHOLD_INTEGER_MESSAGE, valid: null };
  }
  if (even >= advantage || advantage >= superior) return { errors, message: THRESHOLD_ORDER_MESSAGE, valid: null };
  return { errors, message: null, valid: { even, advantage, superior } };
}

export function thresholdsAtDefault(texts: ThresholdTexts): boolean {
  return (
    texts.even === String(DEFAULT_THRESHOLDS.even) &&
    texts.advantage === String(DEFAULT_THRESHOLDS.advantage) &&
    texts.superior === String(DEFAULT_THRESHOLDS.superior)
  );
}

// A whole decimal number (spaces around it allowed); null for an empty text or anything else.
export function parseDecimal(text: string): number | null {
  const trimmed = text.trim();
  if (!/^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/.test(trimmed)) return null;
  const value = Number(trimmed);
  return Number.isFinite(value) ? value : null;
}

// The sigmoid constant to send, or null when the text is in error (not a number, or not above 0).
export function parseWinRateConstant(text: string): number | null {
  const value = parseDecimal(text);
  return value !== null && value > 0 ? value : null;
}

// The animation duration to send for the field's text: the number limited to 0.01 to 1 seconds,
// or null when the text is not a number.
export function parseAnimationDuration(text: string): number | null {
  const value = parseDecimal(text);
  if (value === null) return null;
  return Math.min(MAX_ANIMATION_DURATION, Math.max(MIN_ANIMATION_DURATION, value));
}
