/// <reference types="vite/client" />
import { boardImages, boxImages, miscImages, pieceSoundUrls, piecesImages, standlImages, standrImages } from "./assetUrls";
import type { BuiltInImageSettings, KingDisplaySetting, PieceType, Color } from "../generated/commands";

// The built-in pictures, keyed by their path in the source tree and valued by the URL the build
// serves them under. Only URLs are imported here: nothing is fetched or decoded until it is drawn.

export type ImageTable = Readonly<Record<string, string>>;

export const builtinImageTables: Readonly<Record<"board" | "pieces" | "standl" | "standr" | "box", ImageTable>> = {
  board: boardImages,
  pieces: piecesImages,
  standl: standlImages,
  standr: standrImages,
  box: boxImages,
};
export const backgroundUrl = miscImages.bgWhite;
export const greenHeadUrl = miscImages.greenHead;
export const orangeHeadUrl = miscImages.orangeHead;
export const numbersUrl = miscImages.numbers;

// Level 0..10 → suffix 0..100; the kind's picture at that suffix, else at 0, else any, else none.
export function levelSuffix(level: number): number {
  return Math.min(10, Math.max(0, Math.round(level))) * 10;
}
export function resolveBuiltinImage(table: ImageTable, kind: string, level: number): string | null {
  const entries = Object.entries(table);
  const withSuffix = (suffix: number) => entries.find(([path]) => path.includes(`${kind}-${suffix}.png`));
  return (withSuffix(levelSuffix(level)) ?? withSuffix(0) ?? entries[0])?.[1] ?? null;
}

export type BoardImages = { board: string | null; pieces: string | null; standl: string | null; standr: string | null; box: string | null };
export function boardImagesFor(levels: BuiltInImageSettings | null | undefined, tables = builtinImageTables): BoardImages {
  const stand = levels?.stand_level ?? 0;
  return {
    board: resolveBuiltinImage(tables.board, "board", levels?.board_level ?? 0),
    pieces: resolveBuiltinImage(tables.pieces, "pieces", levels?.piece_level ?? 5),
    standl: resolveBuiltinImage(tables.standl, "standl", stand),
    standr: resolveBuiltinImage(tables.standr, "standr", stand),
    box: resolveBuiltinImage(tables.box, "box", levels?.box_level ?? 0),
  };
}

// The sprite sheet: 8 × 4 cells, rows 2 and 3 the turned pieces.
export type SpriteSheet = { path: string; width: number; height: number };
const sheetColumn: Record<PieceType, [number, number]> = {
  King: [0, 0],
  Rook: [1, 0],
  Bishop: [2, 0],
  Gold: [3, 0],
  Silver: [4, 0],
  Knight: [5, 0],
  Lance: [6, 0],
  Pawn: [7, 0],
  ProRook: [1, 1],
  ProBishop: [2, 1],
  ProSilver: [4, 1],
  ProKnight: [5, 1],
  ProLance: [6, 1],
  ProPawn: [7, 1],
};
export function spriteCell(type: PieceType, color: Color, kings: KingDisplaySetting): { column: number; row: number } {
  const [column, baseRow] = sheetColumn[type];
  const gyoku = type === "King" && (color === "Black" ? kings.black_is_gyoku : kings.white_is_gyoku);
  return { column, row: (gyoku ? 1 : baseRow) + (color === "White" ? 2 : 0) };
}

// In the flipped view the drawing colours are exchanged, so the king forms are exchanged too.
export function kingFormsForView(kings: KingDisplaySetting | null | undefined, flipped: boolean): KingDisplaySetting {
  const black = kings?.black_is_gyoku ?? false;
  const white = kings?.white_is_gyoku ?? false;
  return flipped ? { black_is_gyoku: white, white_is_gyoku: black } : { black_is_gyoku: black, white_is_gyoku: white };
}

export const soundUrls: readonly string[] = pieceSoundUrls;
