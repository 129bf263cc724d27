import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { PieceType, PieceWithId } from "../generated/commands";
import {
  boardGridRect,
  boardImageRect,
  boardLayout,
  boxArea,
  boxBody,
  boxCapacity,
  boxFrame,
  boxKindCounts,
  columnWidths,
  extendedSquareRect,
  farStandArea,
  farStandBody,
  farStandFrame,
  fileNumberLabels,
  handKindCounts,
  insetCellRect,
  layoutBoxPieces,
  layoutCheckFailures,
  layoutHandPieces,
  nearStandArea,
  numberLabelSide,
  nearStandBody,
  nearStandFrame,
  onePerKind,
  pieceRectInSquare,
  promotionDialogRect,
  promotionSlotRect,
  rankNumberLabels,
  rowHeights,
  setCheckReporter,
  squareRect,
  standCapacity,
  standCellRect,
  standNameRect,
  type Rect,
} from "./geometry";

const asArray = (r: Rect) => [r.x, r.y, r.width, r.height];
function expectRect(actual: Rect, expected: number[], digits = 4) {
  asArray(actual).forEach((v, i) => expect(v, `component ${i}`).toBeCloseTo(expected[i] as number, digits - 1));
}

let nextId = 1;
function pieces(kind: PieceType, n: number, color: "Black" | "White" = "Black"): PieceWithId[] {
  return Array.from({ length: n }, () => ({ id: nextId++, piece: { piece_type: kind, color } }));
}

let reported: string[] = [];
let restore: ReturnType<typeof setCheckReporter>;
beforeEach(() => {
  reported = [];
  restore = setCheckReporter((m) => reported.push(m));
});
afterEach(() => setCheckReporter(restore));

describe("layout constants", () => {
  it.each([
    ["pieceWidth", boardLayout.pieceWidth, 0.9],
    ["boardWidth", boardLayout.boardWidth, 8.3201],
    ["boardHeight", boardLayout.boardHeight, 9],
    ["totalWidth", boardLayout.totalWidth, 15.7351],
    ["totalHeight", boardLayout.totalHeight, 10.2],
    ["standPieceStackDelta", boardLayout.standPieceStackDelta, 0.195],
    ["standWideSquareWidth", boardLayout.standWideSquareWidth, 2.82],
    ["standPieceAreaHeight", boardLayout.standPieceAreaHeight, 3.7],
    ["boxHeight", boardLayout.boxHeight, 4.6],
    ["boxSquareHorizontalSpacing", boardLayout.boxSquareHorizontalSpacing, -0.12],
    ["promotionDialogWidth", boardLayout.promotionDialogWidth, 2.15],
    ["promotionDialogHeight", boardLayout.promotionDialogHeight, 1.2],
  ])("%s is %d", (_name, value, expected) => expect(value).toBeCloseTo(expected, 4));

  it("holds four pieces in a basic cell of the stand and of the box", () => {
    expect(standCapacity).toBe(4);
    expect(boxCapacity).toBe(4);
  });

  it("passes every check of the constants", () => expect(layoutCheckFailures()).toEqual([]));

  it("follows the grid lines of the board picture", () => {
    expect(columnWidths[0]).toBeCloseTo(281 / (2793 / 9), 10);
    expect(Math.min(...columnWidths)).toBeCloseTo(0.9055, 4);
    expect(Math.max(...rowHeights)).toBeCloseTo(1.0247, 4);
    expect(Math.min(...rowHeights)).toBeCloseTo(0.9538, 4);
  });
});

describe("fixed rectangles", () => {
  it.each([
    ["far stand area", farStandArea, [0.5, 0.5, 2.82, 3.7]],
    ["near stand area", nearStandArea, [12.5151, 5.82, 2.82, 3.7]],
    ["box area", boxArea, [0.5, 4.87, 2.82, 4.6]],
    ["board grid", boardGridRect, [3.745, 0.5, 8.3201, 9]],
    ["board image", boardImageRect, [3.0844, 0.007, 9.7508, 10.2406]],
    ["near stand frame", nearStandFrame, [11.6857, 4.6738, 4.3793, 5.9718]],
    ["near stand body", nearStandBody, [12.5151, 5.752, 2.82, 3.836]],
    ["far stand frame", farStandFrame, [-1.1084, -0.5327, 6.133, 6.016]],
    ["far stand body", farStandBody, [0.5, 0.3864, 2.82, 3.9271]],
    ["box frame", boxFrame, [-0.7086, 1.807, 5.4486, 11.3757]],
    ["box body", boxBody, [0.5, 4.778, 2.82, 4.7839]],
  ])("%s", (_name, rect, expected) => expectRect(rect, expected));
});

describe("squares", () => {
  it.each([
    // inner, flipped, expected corner of the grid
    [0, false, "top-right"],
    [0, true, "bottom-left"],
    [80, false, "bottom-left"],
    [80, true, "top-right"],
  ] as const)("inner %d flipped %s is the %s square", (inner, flipped, corner) => {
    const rect = extendedSquareRect({ Square: { inner } }, null, flipped, null)!;
    const right = boardGridRect.x + boardGridRect.width;
    const bottom = boardGridRect.y + boardGridRect.height;
    if (corner === "top-right") {
      expect(rect.x + rect.width).toBeCloseTo(right, 9);
      expect(rect.y).toBeCloseTo(boardGridRect.y, 9);
    } else {
      expect(rect.x).toBeCloseTo(boardGridRect.x, 9);
      expect(rect.y + rect.height).toBeCloseTo(bottom, 9);
    }
  });

  it("centres a 0.9 × 1 piece in its square", () => {
    const square = squareRect(false, 4, 4);
    const piece = pieceRectInSquare(false, 4, 4);
    expect(piece.width).toBeCloseTo(0.9, 9);
    expect(piece.x + piece.width / 2).toBeCloseTo(square.x + square.width / 2, 9);
    expect(piece.y + piece.height / 2).toBeCloseTo(square.y + square.height / 2, 9);
  });

  it.each([
    [9, 0, "Invalid square coordinates: (9, 0)"],
    [0, -1, "Invalid square coordinates: (0, -1)"],
  ])("reports column %d row %d", (column, row, message) => {
    squareRect(false, column, row);
    expect(reported).toEqual([message]);
  });

  it("gives no rectangle for a square outside the board", () => {
    expect(extendedSquareRect({ Square: { inner: 81 } }, null, false, null)).toBeNull();
  });
});

describe("stand cells", () => {
  it.each([
    [4, 0, 1, "Invalid stand section row: 4"],
    [0, 2, 1, "Invalid stand section col: 2"],
    [0, 1, 2, "Section width 2 at col 1 exceeds grid bounds"],
  ] as const)("reports row %d col %d span %d", (row, col, span, message) => {
    standCellRect("near", row, col, span);
    expect(reported).toContain(message);
  });

  it("narrows a selected cell by 0.06 on each side, a thin one by a quarter", () => {
    expectRect(insetCellRect({ x: 1, y: 2, width: 1.485, height: 1 }), [1.06, 2, 1.365, 1]);
    expectRect(insetCellRect({ x: 0, y: 0, width: 0.2, height: 1 }), [0.05, 0, 0.1, 1]);
  });
});

describe("hand layout", () => {
  it("draws one place per kind with its count beside it: eight pawns are one pawn and an 8", () => {
    const hand = pieces("Pawn", 8);
    const near = layoutHandPieces(hand, true);
    expect(near.map((p) => p.id)).toEqual(hand.map((p) => p.id));
    near.forEach((p) => expectRect(p.rect, [nearStandArea.x, nearStandArea.y, 0.9, 1]));
    const [count] = handKindCounts(hand, true);
    expect(count).toMatchObject({ kind: "Pawn", count: 8 });
    expectRect(count!.rect, [nearStandArea.x + 0.9, nearStandArea.y, 1.485 - 0.9, 1]);
    expect(onePerKind(near, null).map((p) => p.id)).toEqual([hand[0]!.id]);
  });

  it("lays the far stand out from the bottom right, the count on the piece's left", () => {
    const hand = pieces("Pawn", 5, "White");
    const far = layoutHandPieces(hand, false);
    expect(far.every((p) => p.color === "White")).toBe(true);
    expectRect(far[0]!.rect, [farStandArea.x + 2.82 - 0.9, farStandArea.y + 3 * 0.9, 0.9, 1]);
    expectRect(handKindCounts(hand, false)[0]!.rect, [farStandArea.x + 1.335, farStandArea.y + 2.7, 0.585, 1]);
  });

  it("places rook, bishop, gold and ten pawns two to a row, and counts only kinds of more than one", () => {
    const hand = [...pieces("Rook", 1), ...pieces("Bishop", 1), ...pieces("Gold", 1), ...pieces("Pawn", 10)];
    const placed = layoutHandPieces(hand, true);
    const cellOf = (kind: PieceType) => placed.find((p) => p.pieceType === kind)!.rect;
    expectRect(cellOf("Rook"), [12.5151, 5.82, 0.9, 1]);
    expect(cellOf("Bishop").x).toBeCloseTo(12.5151 + 1.335, 4);
    expectRect(cellOf("Gold"), [12.5151, 6.72, 0.9, 1]);
    expectRect(cellOf("Pawn"), [12.5151 + 1.335, 6.72, 0.9, 1]);
    expect(handKindCounts(hand, true).map((c) => [c.kind, c.count])).toEqual([["Pawn", 10]]);
  });

  it("fits all seven kinds, eighteen pawns included, in the four rows", () => {
    const kinds: PieceType[] = ["Rook", "Bishop", "Gold", "Silver", "Knight", "Lance"];
    const hand = [...kinds.flatMap((kind) => pieces(kind, 2)), ...pieces("Pawn", 18)];
    const placed = onePerKind(layoutHandPieces(hand, true), null);
    expect(placed).toHaveLength(7);
    expectRect(placed.at(-1)!.rect, [12.5151, 5.82 + 3 * 0.9, 0.9, 1]);
    expect(handKindCounts(hand, true).map((c) => c.count)).toEqual([2, 2, 2, 2, 2, 2, 18]);
    expect(reported).toEqual([]);
  });

  it("keeps the hand's order inside a kind, and draws the gliding piece when it is one of them", () => {
    const golds = pieces("Gold", 4);
    const placed = layoutHandPieces([...golds].reverse(), true);
    expect(placed.map((p) => p.id)).toEqual([...golds].reverse().map((p) => p.id));
    expect(onePerKind(placed, golds[1]!.id).map((p) => p.id)).toEqual([golds[1]!.id]);
  });

  it("finds a kind's cell even when the hand holds none of it", () => {
    const board = { black_hand: pieces("Pawn", 2), white_hand: [] };
    const gold = extendedSquareRect({ Hand: ["Black", "Gold"] }, board, false, null)!;
    expectRect(gold, [12.5151, 5.82, 1.485, 1]);
    // Flipped, Black's hand is on the far stand: its first cell is row 3, column 1.
    const flipped = extendedSquareRect({ Hand: ["Black", "Gold"] }, board, true, null)!;
    expectRect(flipped, [0.5 + 1.335, 0.5 + 2.7, 1.485, 1]);
    const pawns = extendedSquareRect({ Hand: ["White", "Pawn"] }, { black_hand: [], white_hand: pieces("Pawn", 6) }, false, null)!;
    expect(pawns.width).toBeCloseTo(1.485, 9);
  });

  it("puts the players' names across the top of the near stand and under the far one", () => {
    const near = standNameRect("near");
    const far = standNameRect("far");
    expect(near.y + near.height).toBeLessThan(nearStandBody.y);
    expect(far.y).toBeGreaterThan(farStandBody.y + farStandBody.height);
    expect(far.y + far.height, "clear of the piece box of start-position edit").toBeLessThan(boxBody.y);
  });
});

describe("box layout", () => {
  it("keeps each kind's place as kinds run out, returns them in reverse, and counts them", () => {
    const box = [...pieces("Pawn", 6), ...pieces("King", 1), ...pieces("Rook", 2), ...pieces("Gold", 1)];
    const placed = layoutBoxPieces(box);
    expect(placed.at(-1)!.pieceType).toBe("King");
    expectRect(placed.at(-1)!.rect, [0.5, 4.87, 0.9, 1]);
    const rectOf = (pieces: PieceWithId[], kind: PieceType) => extendedSquareRect({ Box: kind as "Pawn" }, null, false, pieces);
    const places = (["King", "Rook", "Gold", "Pawn"] as const).map((kind) => rectOf(box, kind)!);
    expectRect(places[0]!, [0.5, 4.87, 1.485, 1]);
    expectRect(places[1]!, [0.5 + 1.365, 4.87, 1.485, 1]);
    expectRect(places[2]!, [0.5 + 1.365, 4.87 + 0.9, 1.485, 1]);
    expectRect(places[3]!, [0.5 + 1.365, 4.87 + 2.7, 1.485, 1]);
    expect(boxKindCounts(box).map((c) => [c.kind, c.count])).toEqual([["Rook", 2], ["Pawn", 6]]);
    // Without the king, the rook and the gold the pawns stay where they were.
    const fewer = box.filter((p) => p.piece.piece_type === "Pawn");
    expectRect(rectOf(fewer, "Pawn")!, asArray(places[3]!));
    expect(rectOf(box, "Silver")).toBeNull();
    expect(extendedSquareRect({ Box: "Pawn" }, null, false, null)).toBeNull();
  });
});

describe("coordinate labels", () => {
  it.each([
    [false, [9, 8, 7, 6, 5, 4, 3, 2, 1], [1, 2, 3, 4, 5, 6, 7, 8, 9]],
    [true, [1, 2, 3, 4, 5, 6, 7, 8, 9], [9, 8, 7, 6, 5, 4, 3, 2, 1]],
  ])("flipped %s: files and ranks in order", (flipped, files, ranks) => {
    expect(fileNumberLabels(flipped).map((l) => l.number)).toEqual(files);
    expect(rankNumberLabels(flipped).map((l) => l.number)).toEqual(ranks);
  });

  it.each([
    // scale in pixels per unit, label side in units
    [100, 0.21],
    [50, 0.34],
    [30, 0.42],
    [0, 0.21],
  ])("at %d px per unit the labels are %d units: at least 17 px while the margin holds them", (scale, side) => {
    expect(numberLabelSide(scale, 0.21)).toBeCloseTo(side, 9);
  });

  it("grows a larger label away from the grid", () => {
    expect(fileNumberLabels(false, 0.4)[0]!.rect.y + 0.4).toBeCloseTo(fileNumberLabels(false)[0]!.rect.y + 0.21, 9);
    expect(rankNumberLabels(true, 0.4)[0]!.rect.x + 0.4).toBeCloseTo(rankNumberLabels(true)[0]!.rect.x + 0.22, 9);
    expect(fileNumberLabels(false, 0.4)[0]!.rect.y).toBeGreaterThan(0);
  });

  it("puts the files above the grid and the ranks right of it, the other sides when flipped", () => {
    expect(fileNumberLabels(false)[0]!.rect.y).toBeCloseTo(0.5 - 0.21 - 0.01, 9);
    expect(fileNumberLabels(true)[0]!.rect.y).toBeCloseTo(9.5 - 0.01, 9);
    expect(rankNumberLabels(false)[0]!.rect.x).toBeCloseTo(3.745 + 8.3201 + 0.015, 3);
    expect(rankNumberLabels(true)[0]!.rect.x).toBeCloseTo(3.745 - 0.22 - 0.015, 9);
  });
});

describe("promotion dialog", () => {
  const right = boardGridRect.x + boardGridRect.width - boardLayout.promotionDialogWidth;
  const bottom = boardGridRect.y + boardGridRect.height - boardLayout.promotionDialogHeight;
  it.each([
    // inner, flipped, clamped x, clamped y
    [0, false, right, boardGridRect.y],
    [8, false, right, bottom],
    [72, false, boardGridRect.x, boardGridRect.y],
    [80, false, boardGridRect.x, bottom],
    [0, true, boardGridRect.x, bottom],
  ])("anchored on %d (flipped %s) stays inside the grid", (inner, flipped, x, y) => {
    const dialog = promotionDialogRect({ inner }, flipped);
    expect(dialog.x).toBeCloseTo(x, 9);
    expect(dialog.y).toBeCloseTo(y, 9);
  });

  it("centres on a middle square and places its two slots", () => {
    const dialog = promotionDialogRect({ inner: 40 }, false);
    const square = squareRect(false, 4, 4);
    expect(dialog.x + dialog.width / 2).toBeCloseTo(square.x + square.width / 2, 9);
    expectRect(promotionSlotRect(dialog, 0), [dialog.x + 0.1, dialog.y + 0.1, 0.9, 1]);
    expect(promotionSlotRect(dialog, 1).x).toBeCloseTo(dialog.x + 0.1 + 0.9 + 0.15, 9);
    promotionSlotRect(dialog, 2);
    expect(reported).toEqual(["Invalid promotion dialog piece index: 2"]);
  });
});
