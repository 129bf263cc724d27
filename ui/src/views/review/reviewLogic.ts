import type { EngineProfileEntry, ReviewPhase, ReviewSettings } from "../../generated/commands";
import type { EngineStatus } from "../../messages/errorText";
import { reviewText } from "../../messages/reviewText";

// The review panel's decisions: which profile is chosen, what the review button may do, the
// settings a review is started with, and which engine errors reach the user.

// The chosen name survives while it is listed; otherwise the caller's wish, else the first.
export function chooseEngineProfile(names: readonly string[], selected: string | null, initial?: string | null): string | null {
  if (names.length === 0) return null;
  if (selected !== null && names.includes(selected)) return selected;
  if (initial && names.includes(initial)) return initial;
  return names[0]!;
}

export function reviewButtonState(running: boolean, status: EngineStatus | null, isGameEnd: boolean) {
  if (running) return { disabled: false, tooltip: null };
  if (isGameEnd) return { disabled: true, tooltip: reviewText.atGameEnd };
  if (status?.type !== "ok") return { disabled: true, tooltip: reviewText.engineUnavailable };
  return { disabled: false, tooltip: null };
}

export type SettingsAnswer = { settings: ReviewSettings } | { problem: string };

export function reviewSettingsFor(
  selected: string | null,
  profiles: Readonly<Record<string, EngineProfileEntry>>,
  thinkTimeMs: number,
  multiPv: number,
): SettingsAnswer {
  if (selected === null) return { problem: "No engine profile selected" };
  const profile = Object.hasOwn(profiles, selected) ? profiles[selected] : undefined;
  if (!profile) return { problem: `Engine profile not found: ${selected}` };
  if (!profile.path) return { problem: `Engine path not set: ${selected}` };
  return {
    settings: {
      engine_profile: profile.name,
      engine_path: profile.path,
      engine_options: profile.option_values,
      think_time_ms: thinkTimeMs,
      multi_pv: multiPv,
    },
  };
}

export interface ToggleDeps {
  running: boolean;
  confirmOverwrite: boolean;
  hasAnalyses: boolean;
  stop(): Promise<void>;
  start(): Promise<void>;
  askOverwrite(): void;
}

// Stopping never asks; starting over stored results asks first when the user wants to be asked.
export function toggleReview(deps: ToggleDeps): Promise<void> {
  if (deps.running) return deps.stop();
  if (deps.confirmOverwrite && deps.hasAnalyses) {
    deps.askOverwrite();
    return Promise.resolve();
  }
  return deps.start();
}

export const errorTextOf = (phase: ReviewPhase | null | undefined): string | null =>
  phase !== null && typeof phase === "object" && "Error" in phase ? String(phase.Error) : null;

// One notice per distinct engine error in a row; any other phase in between lets the same text be
// told again, as after a new start.
export function createEngineErrorReporter(report: (text: string) => void) {
  let lastSeen: string | null = null;
  return (phase: ReviewPhase | null | undefined) => {
    const text = errorTextOf(phase);
    if (text === null) {
      lastSeen = null;
      return;
    }
    if (text === lastSeen) return;
    lastSeen = text;
    report(text);
  };
}

// The action buttons that fit the width, from the left; the rest go into the overflow menu.
export function fittingActions(widths: readonly number[], available: number, gap = 4, overflowButton = 32): number {
  const total = widths.reduce((sum, w) => sum + w, 0) + gap * Math.max(0, widths.length - 1);
  if (total <= available) return widths.length;
  let used = 0;
  let count = 0;
  for (const width of widths) {
    const next = used + (count > 0 ? gap : 0) + width;
    if (next + gap + overflowButton > available) break;
    used = next;
    count++;
  }
  return count;
}

// An engine that declares no "MultiPV" option gives one line whatever the candidate count asks for;
// the table says so rather than leaving the user to wonder where the other lines are.
export function singleLineNote(profile: EngineProfileEntry | undefined, multiPv: number): string | null {
  if (!profile || multiPv <= 1) return null;
  const info = profile.info;
  const options = typeof info === "object" && info !== null && "Fetched" in info ? info.Fetched.options : null;
  return options && !Object.hasOwn(options, "MultiPV") ? reviewText.singleLine : null;
}
