import type { ArrowDisplayMode, Board, Color, DisplayPv, Move, PieceType, SessionType } from "../generated/commands";
import {
  centreOf,
  columnOf,
  farStandBody,
  isNearStandColor,
  layoutHandPieces,
  nearStandBody,
  rowOf,
  squareRect,
  type Point,
} from "./geometry";

// The engine's choice drawn on the board: the best move as the primary arrow, the first move of
// every other line as an alternative. The pictures point down; the drawing turns them.

export type ArrowRole = "primary" | "alternative";
export type ArrowKind =
  | { type: "move"; from: { inner: number }; to: { inner: number } }
  | { type: "drop"; pieceColor: Color; pieceType: PieceType; to: { inner: number } };
// `rank` is the line's place among the engine's candidates, 1 for the best; the board writes it by
// the arrow's head so that the alternatives, which share one colour, can be told apart.
export type Arrow = { role: ArrowRole; kind: ArrowKind; rank: number };

export const rankBadgeRadius = 0.17;
export const arrowStyles = {
  primary: { head: 0.45, shaftWidth: 0.95 * 0.45, opacity: (135 / 255) * 1.4 },
  alternative: { head: 0.35, shaftWidth: 0.35, opacity: (135 / 255) * 0.95 },
} as const;
const shaftOverlap = 0.08;

export function effectiveArrowMode(
  sessionType: SessionType | null,
  evalDisplayVisible: boolean,
  setting: ArrowDisplayMode | undefined,
): ArrowDisplayMode {
  if (sessionType === "StartPositionEdit") return "Off";
  if (sessionType === "Game" && !evalDisplayVisible) return "Off";
  return setting ?? "All";
}

function arrowOf(move: Move | undefined, role: ArrowRole, turn: Color, rank: number): Arrow | null {
  if (!move) return null;
  if ("Normal" in move) return { role, rank, kind: { type: "move", from: move.Normal.from, to: move.Normal.to } };
  return { role, rank, kind: { type: "drop", pieceColor: turn, pieceType: move.Drop.piece_type, to: move.Drop.to } };
}

export function arrowsFromPvs(lines: readonly DisplayPv[] | null, mode: ArrowDisplayMode, turn: Color | null): Arrow[] {
  if (mode === "Off" || !lines || lines.length === 0) return [];
  const side = turn ?? "Black";
  const arrows: Arrow[] = [];
  const primary = arrowOf(lines[0]?.moves[0], "primary", side, 1);
  if (primary) arrows.push(primary);
  if (mode === "All") {
    lines.slice(1).forEach((line, index) => {
      const alternative = arrowOf(line.moves[0], "alternative", side, index + 2);
      if (alternative) arrows.push(alternative);
    });
  }
  return arrows;
}

// A drop starts under the first piece of its kind on the dropping side's stand, or at the middle of
// the stand's body when that hand holds none.
export function dropOrigin(
  kind: Extract<ArrowKind, { type: "drop" }>,
  board: Pick<Board, "black_hand" | "white_hand"> | null,
  flipped: boolean,
): { point: Point; piece: ReturnType<typeof layoutHandPieces>[number] | null } {
  const near = isNearStandColor(kind.pieceColor, flipped);
  const hand = (kind.pieceColor === "Black" ? board?.black_hand : board?.white_hand) ?? [];
  const piece = layoutHandPieces(hand, near).find((p) => p.pieceType === kind.pieceType) ?? null;
  return { point: centreOf(piece ? piece.rect : near ? nearStandBody : farStandBody), piece };
}

export function arrowEnds(arrow: Arrow, board: Pick<Board, "black_hand" | "white_hand"> | null, flipped: boolean) {
  const centre = (square: { inner: number }) => centreOf(squareRect(flipped, columnOf(square.inner), rowOf(square.inner)));
  const to = centre(arrow.kind.to);
  const from = arrow.kind.type === "move" ? centre(arrow.kind.from) : dropOrigin(arrow.kind, board, flipped).point;
  return { from, to };
}

export type Placed = { cx: number; cy: number; width: number; height: number; angle: number };
export type ArrowShape = { head: Placed; shaft: Placed | null; opacity: number; badge: Point };

// The head's tip touches the destination; the shaft runs from the origin into the head's base.
export function arrowShape(from: Point, to: Point, role: ArrowRole): ArrowShape | null {
  const style = arrowStyles[role];
  const dx = to.x - from.x;
  const dy = to.y - from.y;
  const length = Math.hypot(dx, dy);
  if (length === 0) return null;
  const ux = dx / length;
  const uy = dy / length;
  const angle = (Math.atan2(dy, dx) * 180) / Math.PI - 90;
  const h = style.head;
  const e = Math.min(h, length);
  const head = { cx: to.x - (ux * e) / 2, cy: to.y - (uy * e) / 2, width: e, height: e, angle };
  const shaftLength = length - h + shaftOverlap * h;
  let shaft: Placed | null = null;
  if (shaftLength > 0) {
    const endX = to.x - ux * (h - shaftOverlap * h);
    const endY = to.y - uy * (h - shaftOverlap * h);
    shaft = { cx: (from.x + endX) / 2, cy: (from.y + endY) / 2, width: style.shaftWidth, height: shaftLength, angle };
  }
  // The rank sits on the shaft just behind the head, where it covers neither the destination square's
  // piece nor another arrow's head.
  const back = Math.min(length, h * 1.35);
  const badge = { x: to.x - ux * back, y: to.y - uy * back };
  return { head, shaft, opacity: style.opacity, badge };
}
