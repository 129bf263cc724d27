import type { BoardPreset, Color, CommandResult, Handicap, KingDisplaySetting, PositionValidationError } from "../../generated/commands";
import { validationErrorText } from "../../messages/errorText";
import { callCommand, type CallOptions } from "../../services/commandCall";
import { resetDescription, startPositionText } from "../../messages/startPositionText";
import { handicapNames } from "../../messages/handicapNames";

// What the start-position edit panel decides without drawing anything: the reset choices, the one
// problem it shows, the king setting it sends and the finish of the edit.

export type ResetChoice =
  | { kind: "handicap"; code: Handicap; label: string }
  | { kind: "preset"; code: BoardPreset; label: string };

export const resetChoices: readonly ResetChoice[] = [
  { kind: "handicap", code: "Hirate", label: handicapNames.Hirate },
  { kind: "handicap", code: "DroppedKY", label: handicapNames.DroppedKY },
  { kind: "handicap", code: "DroppedKA", label: handicapNames.DroppedKA },
  { kind: "handicap", code: "DroppedHI", label: handicapNames.DroppedHI },
  { kind: "handicap", code: "Dropped2", label: handicapNames.Dropped2 },
  { kind: "handicap", code: "Dropped4", label: handicapNames.Dropped4 },
  { kind: "handicap", code: "Dropped6", label: handicapNames.Dropped6 },
  { kind: "preset", code: "Empty", label: startPositionText.empty },
  { kind: "preset", code: "Tsume", label: startPositionText.tsume },
];

export const resetQuestionText = (choice: ResetChoice) => resetDescription(choice.label);

// The backend lists the problems in its own order; only the first is worth the user's attention,
// since mending it often removes the others.
export function firstValidationMessage(errors: readonly (PositionValidationError | unknown)[]): string | null {
  return errors.length === 0 ? null : validationErrorText(errors[0]);
}

export const finishTooltip = (message: string | null) => (message === null ? startPositionText.finishTooltip : startPositionText.mendFirst);

// Exactly one side writes its king 玉.
export const kingDisplayFor = (gyokuSide: Color): KingDisplaySetting => ({
  black_is_gyoku: gyokuSide === "Black",
  white_is_gyoku: gyokuSide === "White",
});

export const gyokuSideOf = (setting: Partial<KingDisplaySetting> | null | undefined): Color =>
  (setting?.black_is_gyoku ?? true) ? "Black" : "White";

export interface EditCommands {
  applyHandicap(handicap: Handicap): Promise<unknown>;
  applyBoardPreset(preset: BoardPreset): Promise<unknown>;
  finishStartPositionEdit(): Promise<CommandResult<null, unknown>>;
}

export function applyReset(choice: ResetChoice, commands: EditCommands): Promise<unknown> {
  return choice.kind === "handicap" ? commands.applyHandicap(choice.code) : commands.applyBoardPreset(choice.code);
}

// A refused finish keeps the edit open; the user hears of it once and the log keeps the reason.
export async function finishEdit(commands: EditCommands, options: CallOptions): Promise<boolean> {
  return (await callCommand(() => commands.finishStartPositionEdit(), "Failed to confirm start position", options)).ok;
}
