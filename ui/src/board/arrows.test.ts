import { describe, expect, it } from "vitest";
import type { DisplayPv, Move } from "../generated/commands";
import { arrowEnds, arrowShape, arrowStyles, arrowsFromPvs, effectiveArrowMode } from "./arrows";
import { centreOf, nearStandBody, squareRect } from "./geometry";

const normal = (from: number, to: number): Move => ({ Normal: { from: { inner: from }, to: { inner: to }, promote: false } });
const drop = (to: number): Move => ({ Drop: { to: { inner: to }, piece_type: "Pawn" } });
const line = (...moves: Move[]): DisplayPv => ({ move_texts: [], moves, score: null, text: null });

describe("arrows from engine lines", () => {
  const lines = [line(normal(60, 59)), line(normal(11, 12)), line(drop(40))];
  it.each([
    ["All", ["primary", "alternative", "alternative"]],
    ["PrimaryOnly", ["primary"]],
    ["Off", []],
  ] as const)("mode %s", (mode, roles) => {
    expect(arrowsFromPvs(lines, mode, "White").map((a) => a.role)).toEqual(roles);
  });

  it("numbers the arrows by their lines' ranks, a line without a move keeping its number", () => {
    expect(arrowsFromPvs(lines, "All", "Black").map((a) => a.rank)).toEqual([1, 2, 3]);
    expect(arrowsFromPvs([line(normal(60, 59)), line(), line(drop(40))], "All", "Black").map((a) => a.rank)).toEqual([1, 3]);
  });

  it("puts the rank on the shaft behind the head, never past the origin", () => {
    const shape = arrowShape({ x: 0, y: 0 }, { x: 0, y: 3 }, "alternative")!;
    expect(shape.badge.x).toBeCloseTo(0, 9);
    expect(shape.badge.y).toBeCloseTo(3 - 0.35 * 1.35, 9);
    expect(arrowShape({ x: 0, y: 0 }, { x: 0.2, y: 0 }, "primary")!.badge).toEqual({ x: 0, y: 0 });
  });

  it("gives a drop the side to move as its colour, Black when unknown", () => {
    expect(arrowsFromPvs([line(drop(40))], "All", "White")[0]!.kind).toEqual({
      type: "drop",
      pieceColor: "White",
      pieceType: "Pawn",
      to: { inner: 40 },
    });
    expect(arrowsFromPvs([line(drop(40))], "All", null)[0]!.kind).toMatchObject({ pieceColor: "Black" });
  });

  it("skips lines without a move and draws nothing without lines", () => {
    expect(arrowsFromPvs([line(), line(normal(1, 2))], "All", "Black").map((a) => a.role)).toEqual(["alternative"]);
    expect(arrowsFromPvs([], "All", "Black")).toEqual([]);
    expect(arrowsFromPvs(null, "All", "Black")).toEqual([]);
  });

  it.each([
    ["StartPositionEdit", true, "All", "Off"],
    ["Game", false, "All", "Off"],
    ["Game", true, "PrimaryOnly", "PrimaryOnly"],
    ["KifuEdit", false, undefined, "All"],
  ] as const)("session %s, evaluations visible %s, setting %s → %s", (session, visible, setting, mode) =>
    expect(effectiveArrowMode(session, visible, setting)).toBe(mode),
  );
});

describe("arrow shapes", () => {
  it("has the roles' sizes and opacities", () => {
    expect(arrowStyles.primary.opacity).toBeCloseTo(0.7412, 4);
    expect(arrowStyles.alternative.opacity).toBeCloseTo(0.5029, 4);
    expect(arrowStyles.primary.shaftWidth).toBeCloseTo(0.4275, 9);
    expect(arrowStyles.alternative.shaftWidth).toBeCloseTo(0.35, 9);
  });

  it("between neighbouring squares keeps the full head and a shaft of about 0.52", () => {
    const { from, to } = arrowEnds({ role: "primary", rank: 1, kind: { type: "move", from: { inner: 40 }, to: { inner: 31 } } }, null, false);
    expect(to.x - from.x).toBeCloseTo(0.93, 2);
    const shape = arrowShape(from, to, "primary")!;
    expect(shape.head.width).toBeCloseTo(0.45, 9);
    expect(shape.shaft!.height).toBeCloseTo(0.52, 1);
    // To the right: the picture that points down is turned by a quarter circle.
    expect(shape.head.angle).toBeCloseTo(-90, 9);
    // The head's tip (its far edge along the arrow) touches the destination's centre.
    expect(shape.head.cx + shape.head.width / 2).toBeCloseTo(to.x, 9);
    expect(shape.shaft!.cx - shape.shaft!.height / 2).toBeCloseTo(from.x, 9);
  });

  it("draws a short arrow's head at its own length and no shaft", () => {
    const shape = arrowShape({ x: 0, y: 0 }, { x: 0.3, y: 0 }, "alternative")!;
    expect(shape.head.width).toBeCloseTo(0.3, 9);
    expect(shape.shaft).toBeNull();
    expect(shape.head.angle).toBeCloseTo(-90, 9);
    expect(arrowShape({ x: 1, y: 1 }, { x: 1, y: 1 }, "primary")).toBeNull();
  });

  it("starts a drop under the first piece of the kind, or at the stand's middle", () => {
    const kind = { type: "drop" as const, pieceColor: "Black" as const, pieceType: "Pawn" as const, to: { inner: 40 } };
    const empty = arrowEnds({ role: "primary", rank: 1, kind }, { black_hand: [], white_hand: [] }, false);
    expect(empty.from).toEqual(centreOf(nearStandBody));
    const held = arrowEnds(
      { role: "primary", rank: 1, kind },
      { black_hand: [{ id: 1, piece: { piece_type: "Pawn", color: "Black" } }], white_hand: [] },
      false,
    );
    expect(held.from.x).toBeCloseTo(nearStandBody.x + 0.45, 9);
    expect(held.to).toEqual(centreOf(squareRect(false, 4, 4)));
  });
});
