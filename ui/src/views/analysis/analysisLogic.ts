import type {
  AnalysisPhase,
  AnalysisSettings,
  EngineProfileEntry,
  GameConfig,
  MoveListItem,
  SessionSettings,
} from "../../generated/commands";
import { analysisErrorText, analysisText, candidateCountText, plyRangeText, secondsPerMoveText } from "../../messages/analysisText";
import { minutesText, secondsText } from "../../messages/gameText";

// The analysis dialog's and the progress panel's decisions: the range of moves a record offers,
// the range fields' edits, the settings an analysis starts with (or why it cannot start), and the
// texts the panel shows while it runs.

export interface MoveRange {
  minimum: number;
  maximum: number;
}

// The dialog counts positions by move number: the start position of an even game is 0, and a
// record that starts at SFEN move 37 starts at 36. The analysis task counts its nodes the same way.
export const moveNumberOf = (item: Pick<MoveListItem, "ply">): number => Math.max(0, item.ply - 1);

// A game end is no position to analyse: the range stops at the move before it.
export function analysisMoveRange(items: readonly Pick<MoveListItem, "ply" | "is_game_end">[] | null | undefined): MoveRange {
  const first = items?.[0];
  if (!items || !first) return { minimum: 0, maximum: 0 };
  const minimum = moveNumberOf(first);
  const end = items.findIndex((item) => item.is_game_end);
  const last = end === -1 ? items[items.length - 1] : items[end - 1];
  return { minimum, maximum: last ? Math.max(minimum, moveNumberOf(last)) : minimum };
}

export const thinkSecondOptions: readonly { value: number; label: string }[] = [
  { value: 1, label: secondsText(1) },
  { value: 2, label: secondsText(2) },
  { value: 3, label: secondsText(3) },
  { value: 5, label: secondsText(5) },
  { value: 10, label: secondsText(10) },
  { value: 15, label: secondsText(15) },
  { value: 30, label: secondsText(30) },
  { value: 60, label: minutesText(1) },
  { value: 120, label: minutesText(2) },
  { value: 180, label: minutesText(3) },
  { value: 300, label: minutesText(5) },
];

const DEFAULT_THINK_SECONDS = 3;

// A saved think time that is no option (say 7 seconds) would leave the select showing nothing.
export function initialThinkSeconds(savedMs: number | null | undefined): number {
  if (savedMs === null || savedMs === undefined || !Number.isFinite(savedMs)) return DEFAULT_THINK_SECONDS;
  const seconds = Math.round(savedMs / 1000);
  return thinkSecondOptions.some((option) => option.value === seconds) ? seconds : DEFAULT_THINK_SECONDS;
}

export const initialMultiPv = (saved: number | null | undefined): number => (saved && saved >= 1 && saved <= 10 ? saved : 1);

export interface RangeFields {
  start: number;
  // The end as typed: "" means to the last move.
  end: string;
}

const clamp = (value: number, range: MoveRange) => Math.min(range.maximum, Math.max(range.minimum, value));

function wholeNumber(text: string): number | null {
  const trimmed = text.trim();
  if (trimmed === "") return null;
  const value = Number(trimmed);
  return Number.isFinite(value) ? Math.trunc(value) : null;
}

// The fields as the dialog shows them when it opens, or when the record's range changes while it
// is open. Both are always brought inside the record's range, even a range of one position: a
// record without moves must not start from the range of the record shown before it.
export function rangeFieldsOnOpen(range: MoveRange, fields: RangeFields): RangeFields {
  if (range.maximum > range.minimum) return { start: range.minimum, end: String(range.maximum) };
  const end = wholeNumber(fields.end);
  return { start: clamp(fields.start, range), end: end === null ? "" : String(clamp(end, range)) };
}

// A start beyond the end pushes the end up to it.
export function editStart(text: string, range: MoveRange, fields: RangeFields): RangeFields {
  const start = clamp(wholeNumber(text) ?? 0, range);
  const end = wholeNumber(fields.end);
  return { start, end: end !== null && end < start ? String(start) : fields.end };
}

// An empty end means to the last move; an end below the start pulls the start down to it; what
// cannot be read as a number changes nothing.
export function editEnd(text: string, range: MoveRange, fields: RangeFields): RangeFields {
  if (text.trim() === "") return { start: fields.start, end: "" };
  const typed = wholeNumber(text);
  if (typed === null) return fields;
  const end = clamp(typed, range);
  return { start: Math.min(fields.start, end), end: String(end) };
}

export type StartProblem = "engineNotSelected" | "engineProfileNotFound" | "enginePathNotSet" | "emptyRange";

export interface StartChoice {
  selectedProfile: string | null;
  profiles: Readonly<Record<string, EngineProfileEntry>>;
  thinkSeconds: number;
  multiPv: number;
  fields: RangeFields;
  range: MoveRange;
}

// The settings an analysis starts with, or the first reason it cannot start, in the order the
// user is told about them.
export function analysisSettingsFor(choice: StartChoice): { settings: AnalysisSettings } | { problem: StartProblem } {
  const name = choice.selectedProfile;
  if (name === null) return { problem: "engineNotSelected" };
  const profile = Object.hasOwn(choice.profiles, name) ? choice.profiles[name] : undefined;
  if (!profile) return { problem: "engineProfileNotFound" };
  if (!profile.path) return { problem: "enginePathNotSet" };
  const typedEnd = wholeNumber(choice.fields.end);
  const end = typedEnd ?? choice.range.maximum;
  if (choice.fields.start > end) return { problem: "emptyRange" };
  return {
    settings: {
      engine_profile: profile.name,
      engine_path: profile.path,
      engine_options: profile.option_values ?? {},
      think_time_ms: choice.thinkSeconds * 1000,
      start_ply: choice.fields.start,
      end_ply: typedEnd,
      multi_pv: choice.multiPv,
    },
  };
}

// The game settings a backend without any would fall back to: two humans, no clock, an even game.
const fallbackGame: GameConfig = {
  players: { black: "Human", white: "Human" },
  time_control: null,
  impasse_rule: "Points24",
  black_engine: null,
  white_engine: null,
  starting_position: "Hirate",
  ponder: false,
};

// Only the analysis part is new: the other sessions' settings go back as they came.
export function sessionSettingsWith(current: Partial<SessionSettings> | null | undefined, analysis: AnalysisSettings): SessionSettings {
  return {
    kifu_edit: current?.kifu_edit ?? {},
    start_position_edit: current?.start_position_edit ?? {},
    game: current?.game ?? fallbackGame,
    analysis,
  };
}

export const errorOfPhase = (phase: AnalysisPhase | null | undefined): string | null =>
  phase !== null && typeof phase === "object" && "Error" in phase ? String(phase.Error) : null;

export const isRunningPhase = (phase: AnalysisPhase | null | undefined): boolean =>
  phase !== null && typeof phase === "object" && "Running" in phase;

export function analysisPhaseText(phase: AnalysisPhase | null | undefined): string {
  if (phase === null || phase === undefined) return analysisText.preparing;
  if (phase === "Preparing") return analysisText.engineStarting;
  if (phase === "Stopping") return analysisText.stopping;
  if (phase === "Completed") return analysisText.completed;
  if (isRunningPhase(phase)) return analysisText.running;
  const error = errorOfPhase(phase);
  if (error !== null) return analysisErrorText(error);
  return analysisText.working;
}

export const progressCount = (completed: number, total: number): string => (total > 0 ? `${completed}/${total}` : "");

export const progressPercent = (completed: number, total: number): number =>
  total > 0 ? Math.min(100, Math.max(0, (completed / total) * 100)) : 0;

export function analysisSummary(settings: Pick<AnalysisSettings, "engine_profile" | "think_time_ms" | "multi_pv" | "start_ply" | "end_ply">): string {
  return [
    settings.engine_profile,
    secondsPerMoveText(settings.think_time_ms / 1000),
    candidateCountText(settings.multi_pv),
    plyRangeText(settings.start_ply, settings.end_ply ?? analysisText.last),
  ].join(" | ");
}

// The panel leaves the analysis once, on its completion or on its first error; a phase reported
// again, or anything after that first response, changes nothing.
export function createAnalysisEndWatcher(respond: { completed(): void; failed(text: string): void }) {
  let previous: AnalysisPhase | null | undefined;
  let responded = false;
  return (phase: AnalysisPhase | null | undefined) => {
    const before = previous;
    previous = phase;
    if (responded) return;
    if (phase === "Completed" && before !== "Completed") {
      responded = true;
      respond.completed();
      return;
    }
    const error = errorOfPhase(phase);
    if (error !== null && errorOfPhase(before) === null) {
      responded = true;
      respond.failed(error);
    }
  };
}
