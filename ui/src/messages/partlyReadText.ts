import type { PartlyRead, UnreadPlace } from "../generated/commands";

// The texts of a record read only in part: what was left out, for the open toast and the save
// question.

function placeText(place: UnreadPlace): string {
  return place.move === null ? `${place.line}行目` : `${place.move}手目（${place.line}行目）`;
}

// "6手目（14行目）以降を読み込めませんでした" and, for variations hung nowhere, "20行目の変化（10手目から）を…"
// or "20行目ほか変化3件を…".
export function partlyReadDetails(partly: PartlyRead): string[] {
  const lines: string[] = [];
  if (partly.stopped) lines.push(`${placeText(partly.stopped)}以降を読み込めませんでした`);
  const variations = partly.unplaced_variations;
  if (variations.length === 1) {
    const [only] = variations;
    const from = only.move === null ? "" : `（${only.move}手目から）`;
    lines.push(`${only.line}行目の変化${from}を読み込めませんでした`);
  } else if (variations.length > 1) {
    lines.push(`${variations[0].line}行目ほか変化${variations.length}件を読み込めませんでした`);
  }
  return lines;
}

export function partlyReadDescription(partly: PartlyRead): string {
  return partlyReadDetails(partly).join("。");
}

export const partlyReadTitle = (name: string) => `${name} は一部しか読み込めませんでした`;

// The question before a save would write the record over the file it was read from in part.
export function partlyReadOverwriteQuestion(partly: PartlyRead): string {
  return (
    `${partlyReadDescription(partly)}。` +
    "上書きすると、読み込めなかった部分はファイルから失われます。別の名前で保存すれば元のファイルはそのまま残ります。"
  );
}
