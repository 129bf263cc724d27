import type { CommandResult, GameInfo, Handicap, KifuSnapshot, KingDisplaySetting } from "../../generated/commands";
import { handicapNames } from "../../messages/handicapNames";
import { sideNamesFor } from "../../messages/commonText";
import { kifuText } from "../../messages/kifuText";

// The game information dialog's form: read from the record's header, written back as `GameInfo`,
// and the save that sends it.

export type HandicapChoice = "none" | Handicap;

export const handicapOptions: readonly { value: HandicapChoice; label: string }[] = [
  { value: "none", label: kifuText.unspecified },
  ...(Object.keys(handicapNames) as Handicap[]).map((value) => ({ value, label: handicapNames[value] })),
];

export interface GameInfoForm {
  black: string;
  white: string;
  handicap: HandicapChoice;
  // True when the first player's king is written "玉".
  blackIsGyoku: boolean;
  others: { key: string; value: string }[];
}

export const emptyForm: GameInfoForm = { black: "", white: "", handicap: "none", blackIsGyoku: true, others: [] };

// In a handicap game the first player is the weaker side.
export function sideNames(handicap: HandicapChoice): { first: string; second: string } {
  const names = sideNamesFor(handicap !== "none" && handicap !== "Hirate");
  return { first: names.black, second: names.white };
}

export function formFromKifu(kifu: Pick<KifuSnapshot, "game_info" | "king_display"> | null | undefined, previous: GameInfoForm): GameInfoForm {
  let form = previous;
  const info = kifu?.game_info;
  if (info) {
    form = {
      ...form,
      black: info.black_player ?? "",
      white: info.white_player ?? "",
      handicap: info.handicap ?? "none",
      others: Object.entries(info.others ?? {})
        .filter(([, value]) => value !== undefined)
        .map(([key, value]) => ({ key, value: value ?? "" })),
    };
  }
  if (kifu?.king_display) form = { ...form, blackIsGyoku: kifu.king_display.black_is_gyoku };
  return form;
}

// Blank keys are dropped; keys are trimmed and a later entry wins over an earlier one.
export function gameInfoOf(form: GameInfoForm): GameInfo {
  const others: Record<string, string> = {};
  for (const { key, value } of form.others) {
    const trimmed = key.trim();
    if (trimmed !== "") others[trimmed] = value;
  }
  const name = (text: string) => (text.trim() === "" ? null : text.trim());
  return {
    black_player: name(form.black),
    white_player: name(form.white),
    handicap: form.handicap === "none" ? null : form.handicap,
    others,
  };
}

// The king setting to send, or null when the user left it as the record has it. A record whose two
// flags are equal (both "玉" or both "王") keeps them unless the user chose a side.
export function kingDisplayToSend(form: GameInfoForm, opened: GameInfoForm): KingDisplaySetting | null {
  if (form.blackIsGyoku === opened.blackIsGyoku) return null;
  return { black_is_gyoku: form.blackIsGyoku, white_is_gyoku: !form.blackIsGyoku };
}

type Answer = CommandResult<null, unknown>;
export interface SaveDeps {
  setGameInfo(info: GameInfo): Promise<Answer>;
  setKingDisplay(setting: KingDisplaySetting): Promise<Answer>;
  saved(): void;
  failed(): void;
  logError(message: string): void;
}

const describe = (error: unknown) => (typeof error === "string" ? error : JSON.stringify(error));

export async function saveGameInfo(form: GameInfoForm, opened: GameInfoForm, deps: SaveDeps): Promise<void> {
  try {
    const answer = await deps.setGameInfo(gameInfoOf(form));
    if (answer.status === "error") {
      deps.logError(`Failed to set game info: ${describe(answer.error)}`);
      return deps.failed();
    }
    const king = kingDisplayToSend(form, opened);
    if (king) {
      const kingAnswer = await deps.setKingDisplay(king);
      if (kingAnswer.status === "error") {
        deps.logError(`Failed to set king display: ${describe(kingAnswer.error)}`);
        return deps.failed();
      }
    }
    deps.saved();
  } catch (error) {
    deps.logError(`Failed to set game info: ${error instanceof Error ? error.message : describe(error)}`);
    deps.failed();
  }
}
