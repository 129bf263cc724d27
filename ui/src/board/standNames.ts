import type { GameInfo } from "../generated/commands";
import { sideNamesFor, type SideNames } from "../messages/commonText";

// The label beside each stand: the mark of the side whose hand it is, that side's name in this
// game (下手/上手 in a handicap game, 先手/後手 otherwise) and the player's name when the record
// has one. A name too long for the stand is cut with an ellipsis.

const MAX_NAME = 8;

function cut(name: string): string {
  const characters = [...name.trim()];
  return characters.length > MAX_NAME ? `${characters.slice(0, MAX_NAME - 1).join("")}…` : characters.join("");
}

export function sideNames(gameInfo: Pick<GameInfo, "handicap"> | null): SideNames {
  const handicap = gameInfo?.handicap ?? null;
  return sideNamesFor(handicap !== null && handicap !== "Hirate");
}

export function standLabel(mark: "☗" | "☖", side: string, player: string | null | undefined): string {
  const name = player ? cut(player) : "";
  return name === "" ? `${mark}${side}` : `${mark}${side} ${name}`;
}

// Black's hand is on the near stand unless the board is flipped.
export function standPlayers(gameInfo: GameInfo | null, flipped: boolean): { near: string; far: string } {
  const sides = sideNames(gameInfo);
  const black = standLabel("☗", sides.black, gameInfo?.black_player);
  const white = standLabel("☖", sides.white, gameInfo?.white_player);
  return flipped ? { near: white, far: black } : { near: black, far: white };
}
