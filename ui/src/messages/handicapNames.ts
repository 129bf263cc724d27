import type { Handicap } from "../generated/commands";

// The names of the handicaps as records and dialogs write them.
export const handicapNames: Readonly<Record<Handicap, string>> = {
  Hirate: "平手",
  DroppedKY: "香落ち",
  DroppedKYR: "右香落ち",
  DroppedKA: "角落ち",
  DroppedHI: "飛車落ち",
  DroppedHIKY: "飛香落ち",
  Dropped2: "二枚落ち",
  Dropped3: "三枚落ち",
  Dropped4: "四枚落ち",
  Dropped5: "五枚落ち",
  Dropped5L: "左五枚落ち",
  Dropped6: "六枚落ち",
  Dropped7L: "左七枚落ち",
  Dropped7R: "右七枚落ち",
  Dropped8: "八枚落ち",
  Dropped10: "十枚落ち",
  Other: "その他",
};
