import type { BasicPieceType, Board, Color, ExtendedSquare, HandPieceType, PieceType, PieceWithId } from "../generated/commands";

// The board view's one coordinate system. One unit is the average height of a grid square, so the
// grid is exactly 9 units tall; the origin is the layout box's top-left corner, y grows downwards.
// Every rectangle the view draws, clicks on, highlights or animates from comes from here.

export type Rect = { x: number; y: number; width: number; height: number };
export type Point = { x: number; y: number };

// A failed range check is reported and the computation goes on with the value it was given.
export type CheckReporter = (message: string) => void;
let reportCheck: CheckReporter = (message) => console.error(message);
export function setCheckReporter(reporter: CheckReporter): CheckReporter {
  const previous = reportCheck;
  reportCheck = reporter;
  return previous;
}
function check(condition: boolean, message: () => string): void {
  if (!condition) reportCheck(message());
}

// Where the grid lines lie in the board pictures, in picture pixels (all colour depths share it).
const gridX = [205, 486, 774, 1063, 1351, 1640, 1929, 2218, 2506, 2787] as const;
const gridY = [153, 449, 753, 1071, 1387, 1705, 2022, 2340, 2649, 2946] as const;
const boardImageWidth = 3026;
const boardImageHeight = 3178;
const avgSquareHeight = (gridY[9] - gridY[0]) / 9;

export const boardImageGeometry = {
  width: boardImageWidth,
  height: boardImageHeight,
  gridX,
  gridY,
  avgSquareHeight,
  gridLeft: gridX[0],
  gridTop: gridY[0],
  gridWidth: gridX[9] - gridX[0],
  gridHeight: gridY[9] - gridY[0],
  offsetRatioLeft: gridX[0] / boardImageWidth,
  offsetRatioTop: gridY[0] / boardImageHeight,
  gridRatioX: (gridX[9] - gridX[0]) / boardImageWidth,
  gridRatioY: (gridY[9] - gridY[0]) / boardImageHeight,
} as const;

export const columnWidths: readonly number[] = Array.from({ length: 9 }, (_, i) => (gridX[i + 1] - gridX[i]) / avgSquareHeight);
export const rowHeights: readonly number[] = Array.from({ length: 9 }, (_, i) => (gridY[i + 1] - gridY[i]) / avgSquareHeight);
const sum = (values: readonly number[]) => values.reduce((a, b) => a + b, 0);
const columnStarts = columnWidths.map((_, i) => sum(columnWidths.slice(0, i)));
const rowStarts = rowHeights.map((_, i) => sum(rowHeights.slice(0, i)));

// A stand or box picture's frame and the part of it (the body) on which the pieces lie, in pixels.
export type FrameGeometry = {
  width: number;
  height: number;
  bodyX: readonly [number, number];
  bodyY: readonly [number, number];
};

function frameGeometry(width: number, height: number, bodyX: [number, number], bodyY: [number, number]) {
  const bodyWidth = bodyX[1] - bodyX[0];
  const bodyHeight = bodyY[1] - bodyY[0];
  return {
    width,
    height,
    bodyX,
    bodyY,
    bodyWidth,
    bodyHeight,
    offsetRatioLeft: bodyX[0] / width,
    offsetRatioTop: bodyY[0] / height,
    bodyRatioX: bodyWidth / width,
    bodyRatioY: bodyHeight / height,
  } as const;
}
export type DerivedFrameGeometry = ReturnType<typeof frameGeometry>;

// The far stand's and the box's frames are wider than their pictures: each picture is drawn fitted
// into its frame, and the body values hold for that fitted drawing.
export const nearStandGeometry = frameGeometry(1056, 1440, [200, 880], [260, 1185]);
export const farStandGeometry = frameGeometry(1468, 1440, [385, 1060], [220, 1160]);
export const boxGeometry = frameGeometry(1082, 2259, [240, 800], [590, 1540]);

const pieceHeight = 1;
const pieceWidth = 387 / 430;
const standSquareVerticalSpacing = -0.1;
const standSquareHorizontalSpacing = -0.15;
const standBasicSquareWidth = pieceWidth * 1.65;
const standWideSquareWidth = 2 * standBasicSquareWidth + standSquareHorizontalSpacing;
const standPieceAreaHeight = 4 * pieceHeight + 3 * standSquareVerticalSpacing;
const boardHeight = sum(rowHeights);
const boardWidth = sum(columnWidths);
const boardTopMargin = 0.5;
const boardBottomMargin = 0.7;
const farStandLeftMargin = 0.5;
const nearStandRightMargin = 0.4;
const nearStandBottomMargin = 0.68;
const boardLeftMargin = 0.425;
const boardRightMargin = 0.45;
const promotionDialogVerticalPadding = 0.1;
const promotionDialogHorizontalPadding = 0.1;
const promotionDialogHorizontalSpacing = 0.15;

export const boardLayout = {
  pieceHeight,
  pieceWidth,
  boardWidth,
  boardHeight,
  boardLeftMargin,
  boardRightMargin,
  boardTopMargin,
  boardBottomMargin,
  standSquareVerticalSpacing,
  standSquareHorizontalSpacing,
  farStandLeftMargin,
  farStandTopMargin: 0.5,
  nearStandRightMargin,
  nearStandBottomMargin,
  standSquareHeight: pieceHeight,
  standBasicSquareWidth,
  standWideSquareWidth,
  standPieceAreaWidth: standWideSquareWidth,
  standPieceAreaHeight,
  standPieceStackDelta: (standBasicSquareWidth - pieceWidth) / 3,
  boxSquareHeight: pieceHeight,
  boxSquareVerticalSpacing: standSquareVerticalSpacing,
  boxSquareHorizontalSpacing: standSquareHorizontalSpacing + 0.03,
  boxBasicSquareWidth: standBasicSquareWidth,
  boxWideSquareWidth: standWideSquareWidth,
  boxHeight: 5 * pieceHeight + 4 * standSquareVerticalSpacing,
  boxWidth: standWideSquareWidth,
  boxPieceStackDelta: (standBasicSquareWidth - pieceWidth) / 3,
  boxLeftMargin: farStandLeftMargin,
  boxBottomMargin: nearStandBottomMargin + 0.05,
  totalHeight: boardTopMargin + boardHeight + boardBottomMargin,
  totalWidth:
    farStandLeftMargin +
    standWideSquareWidth +
    boardLeftMargin +
    boardWidth +
    boardRightMargin +
    standWideSquareWidth +
    nearStandRightMargin,
  numberAreaHeight: 0.21,
  numberAreaWidth: 0.22,
  fileNumberYOffset: -0.01,
  rankNumberXOffset: 0.015,
  promotionDialogVerticalPadding,
  promotionDialogHorizontalPadding,
  promotionDialogHorizontalSpacing,
  promotionDialogHeight: pieceHeight + 2 * promotionDialogVerticalPadding,
  promotionDialogWidth: 2 * pieceWidth + 2 * promotionDialogHorizontalPadding + promotionDialogHorizontalSpacing,
} as const;

const L = boardLayout;

// How many pieces a basic cell holds at the full stacking step. The small epsilon keeps an exact
// quotient of 3 from flooring to 2 through rounding.
export function cellCapacity(basicWidth: number, delta: number): number {
  return 1 + Math.floor((basicWidth - L.pieceWidth) / delta + 1e-9);
}
export const standCapacity = cellCapacity(L.standBasicSquareWidth, L.standPieceStackDelta);
export const boxCapacity = cellCapacity(L.boxBasicSquareWidth, L.boxPieceStackDelta);

// The checks of the constants, run once when the board module loads.
export function layoutCheckFailures(): string[] {
  const failures: string[] = [];
  const expect = (ok: boolean, message: string) => ok || failures.push(message);
  expect(L.pieceHeight > 0, "pieceHeight must be positive");
  expect(L.pieceWidth > 0, "pieceWidth must be positive");
  expect(gridX.length === 10, "gridX must have 10 points");
  expect(gridY.length === 10, "gridY must have 10 points");
  expect(L.standPieceAreaHeight + L.boxHeight <= L.totalHeight, "standPieceAreaHeight + boxHeight must be <= totalHeight");
  expect(L.promotionDialogHeight <= L.boardHeight, "promotionDialogHeight must be <= boardHeight");
  expect(L.promotionDialogWidth <= L.boardWidth, "promotionDialogWidth must be <= boardWidth");
  expect(standCapacity >= 4, `Stand basic square must hold at least 4 pieces, but got: ${standCapacity}`);
  expect(boxCapacity >= 4, `Box basic square must hold at least 4 pieces, but got: ${boxCapacity}`);
  return failures;
}

export const farStandArea: Rect = {
  x: L.farStandLeftMargin,
  y: L.farStandTopMargin,
  width: L.standPieceAreaWidth,
  height: L.standPieceAreaHeight,
};
export const nearStandArea: Rect = {
  x: L.totalWidth - L.nearStandRightMargin - L.standPieceAreaWidth,
  y: L.totalHeight - L.standPieceAreaHeight - L.nearStandBottomMargin,
  width: L.standPieceAreaWidth,
  height: L.standPieceAreaHeight,
};
export const boxArea: Rect = {
  x: L.boxLeftMargin,
  y: L.totalHeight - L.boxHeight - L.boxBottomMargin,
  width: L.boxWidth,
  height: L.boxHeight,
};
export const boardGridRect: Rect = {
  x: farStandArea.x + farStandArea.width + L.boardLeftMargin,
  y: L.boardTopMargin,
  width: L.boardWidth,
  height: L.boardHeight,
};
export const layoutBoxRect: Rect = { x: 0, y: 0, width: L.totalWidth, height: L.totalHeight };

// The whole board picture, placed so that its grid lines fall exactly on the board grid.
export const boardImageRect: Rect = (() => {
  const width = L.boardWidth / boardImageGeometry.gridRatioX;
  const height = L.boardHeight / boardImageGeometry.gridRatioY;
  return {
    x: boardGridRect.x - width * boardImageGeometry.offsetRatioLeft,
    y: boardGridRect.y - height * boardImageGeometry.offsetRatioTop,
    width,
    height,
  };
})();

// A frame as wide as its area's body, centred on the area.
export function frameRect(area: Rect, g: DerivedFrameGeometry): Rect {
  const width = area.width / g.bodyRatioX;
  const height = (g.height * width) / g.width;
  return {
    x: area.x + area.width / 2 - (g.offsetRatioLeft + g.bodyRatioX / 2) * width,
    y: area.y + area.height / 2 - (g.offsetRatioTop + g.bodyRatioY / 2) * height,
    width,
    height,
  };
}
export function bodyRect(area: Rect, g: DerivedFrameGeometry): Rect {
  const frame = frameRect(area, g);
  return {
    x: frame.x + frame.width * g.offsetRatioLeft,
    y: frame.y + frame.height * g.offsetRatioTop,
    width: frame.width * g.bodyRatioX,
    height: frame.height * g.bodyRatioY,
  };
}
export const nearStandFrame = frameRect(nearStandArea, nearStandGeometry);
export const nearStandBody = bodyRect(nearStandArea, nearStandGeometry);
export const farStandFrame = frameRect(farStandArea, farStandGeometry);
export const farStandBody = bodyRect(farStandArea, farStandGeometry);
export const boxFrame = frameRect(boxArea, boxGeometry);
export const boxBody = bodyRect(boxArea, boxGeometry);

// Squares. `inner` 0..80: file index floor(inner / 9) (0 is file 1), rank index inner mod 9.
export const columnOf = (inner: number) => 8 - Math.floor(inner / 9);
export const rowOf = (inner: number) => inner % 9;
export const innerOf = (column: number, row: number) => 9 * (8 - column) + row;

export function squareRect(flipped: boolean, column: number, row: number): Rect {
  check(
    Number.isInteger(column) && Number.isInteger(row) && column >= 0 && column <= 8 && row >= 0 && row <= 8,
    () => `Invalid square coordinates: (${column}, ${row})`,
  );
  const c = flipped ? 8 - column : column;
  const r = flipped ? 8 - row : row;
  return {
    x: boardGridRect.x + (columnStarts[c] ?? 0),
    y: boardGridRect.y + (rowStarts[r] ?? 0),
    width: columnWidths[c] ?? 0,
    height: rowHeights[r] ?? 0,
  };
}

export function centreOf(rect: Rect): Point {
  return { x: rect.x + rect.width / 2, y: rect.y + rect.height / 2 };
}

export function pieceRectInSquare(flipped: boolean, column: number, row: number): Rect {
  const square = squareRect(flipped, column, row);
  return {
    x: square.x + (square.width - L.pieceWidth) / 2,
    y: square.y + (square.height - L.pieceHeight) / 2,
    width: L.pieceWidth,
    height: L.pieceHeight,
  };
}

export type StandSide = "near" | "far";

export function standCellRect(side: StandSide, row: number, column: number, span: 1 | 2): Rect {
  check(row >= 0 && row <= 3, () => `Invalid stand section row: ${row}`);
  check(column >= 0 && column <= 1, () => `Invalid stand section col: ${column}`);
  check(column + span <= 2, () => `Section width ${span} at col ${column} exceeds grid bounds`);
  const area = side === "near" ? nearStandArea : farStandArea;
  return {
    x: area.x + (L.standBasicSquareWidth + L.standSquareHorizontalSpacing) * column,
    y: area.y + (L.standSquareHeight + L.standSquareVerticalSpacing) * row,
    width: span === 1 ? L.standBasicSquareWidth : L.standWideSquareWidth,
    height: L.standSquareHeight,
  };
}

export function boxCellRect(row: number, column: number | "wide"): Rect {
  check(row >= 0 && row <= 4, () => `Invalid box section row: ${row}`);
  check(column === "wide" || (column >= 0 && column <= 1), () => `Invalid box section col: ${column}`);
  const x = column === "wide" ? boxArea.x : boxArea.x + (L.boxBasicSquareWidth + L.boxSquareHorizontalSpacing) * column;
  return {
    x,
    y: boxArea.y + (L.boxSquareHeight + L.boxSquareVerticalSpacing) * row,
    width: column === "wide" ? L.boxWideSquareWidth : L.boxBasicSquareWidth,
    height: L.boxSquareHeight,
  };
}

export type PlacedPiece = { id: number; pieceType: PieceType; color: Color; rect: Rect };

export const handKindOrder: readonly HandPieceType[] = ["Rook", "Bishop", "Gold", "Silver", "Knight", "Lance", "Pawn"];
export const boxKindOrder: readonly BasicPieceType[] = ["King", "Rook", "Bishop", "Gold", "Silver", "Knight", "Lance", "Pawn"];

function groupByType(pieces: readonly PieceWithId[]): Map<PieceType, PieceWithId[]> {
  const groups = new Map<PieceType, PieceWithId[]>();
  for (const piece of pieces) {
    const group = groups.get(piece.piece.piece_type);
    if (group) group.push(piece);
    else groups.set(piece.piece.piece_type, [piece]);
  }
  return groups;
}

// A stand's or the box's kinds, each in one cell: one piece drawn for the kind and its count beside
// it, as a shogi board shows a hand.
type KindCell<K extends PieceType> = { kind: K; rect: Rect; count: number };

// The stand's kinds walked in its order, two to a row: from the top on the near stand, from the
// bottom (and the right) on the far one. `counts` gives how many of each kind the hand holds; a kind
// with none takes no cell, but the `until` kind still gets the place it would take. The seven kinds
// always fit in the four rows.
function walkStandCells(side: StandSide, counts: (kind: HandPieceType) => number, until?: HandPieceType): KindCell<HandPieceType>[] {
  const cells: KindCell<HandPieceType>[] = [];
  const near = side === "near";
  let used = 0;
  for (const kind of handKindOrder) {
    const count = counts(kind);
    const requested = kind === until;
    if (count === 0 && !requested) continue;
    const rowIndex = Math.floor(used / 2);
    const row = near ? rowIndex : 3 - rowIndex;
    const column = near ? used % 2 : 1 - (used % 2);
    cells.push({ kind, rect: standCellRect(side, row, column, 1), count });
    used += 1;
    if (requested) break;
  }
  return cells;
}

// The box keeps each kind in its own place, whether or not any is left, so that the next click at
// the same place takes the same kind again.
function walkBoxCells(counts: (kind: BasicPieceType) => number): KindCell<BasicPieceType>[] {
  return boxKindOrder
    .map((kind, index) => ({ kind, rect: boxCellRect(Math.floor(index / 2), index % 2), count: counts(kind) }))
    .filter((cell) => cell.count > 0);
}

// Where a kind's piece lies in its cell: at the cell's start edge, the count taking the rest.
function kindPieceRect(cell: Rect, fromRight: boolean): Rect {
  const x = fromRight ? cell.x + cell.width - L.pieceWidth : cell.x;
  return { x, y: cell.y, width: L.pieceWidth, height: L.pieceHeight };
}
function kindCountRect(cell: Rect, fromRight: boolean): Rect {
  const width = cell.width - L.pieceWidth;
  return { x: fromRight ? cell.x : cell.x + L.pieceWidth, y: cell.y, width, height: L.pieceHeight };
}

// Every piece of a kind is placed on its kind's one piece rectangle, in the hand's order, so that a
// piece coming or going is found where the kind is drawn.
function placeKinds<K extends PieceType>(
  cells: readonly KindCell<K>[],
  groups: Map<PieceType, PieceWithId[]>,
  fromRight: boolean,
  colorOf: (piece: PieceWithId) => Color,
): PlacedPiece[] {
  const placed: PlacedPiece[] = [];
  for (const cell of cells) {
    const rect = kindPieceRect(cell.rect, fromRight);
    for (const piece of groups.get(cell.kind) ?? []) placed.push({ id: piece.id, pieceType: piece.piece.piece_type, color: colorOf(piece), rect });
  }
  return placed;
}

export function layoutHandPieces(hand: readonly PieceWithId[], near: boolean): PlacedPiece[] {
  const groups = groupByType(hand);
  const color: Color = near ? "Black" : "White";
  return placeKinds(walkStandCells(near ? "near" : "far", (kind) => groups.get(kind)?.length ?? 0), groups, !near, () => color);
}

// Returned in reverse order of placement, as the view draws them.
export function layoutBoxPieces(box: readonly PieceWithId[]): PlacedPiece[] {
  const groups = groupByType(box);
  return placeKinds(walkBoxCells((kind) => groups.get(kind)?.length ?? 0), groups, false, (piece) => piece.piece.color).reverse();
}

// The count drawn beside a kind that holds more than one piece.
export type KindCount = { kind: PieceType; count: number; rect: Rect };
function countsOf<K extends PieceType>(cells: readonly KindCell<K>[], fromRight: boolean): KindCount[] {
  return cells.filter((cell) => cell.count > 1).map((cell) => ({ kind: cell.kind, count: cell.count, rect: kindCountRect(cell.rect, fromRight) }));
}
export function handKindCounts(hand: readonly PieceWithId[], near: boolean): KindCount[] {
  const counts = countOf(hand);
  return countsOf(walkStandCells(near ? "near" : "far", counts), !near);
}
export function boxKindCounts(box: readonly PieceWithId[]): KindCount[] {
  return countsOf(walkBoxCells(countOf(box)), false);
}

// The one piece of each kind that is drawn: the first of its kind, or the one given (the piece
// gliding in, so that the glide shows).
export function onePerKind(placed: readonly PlacedPiece[], preferred: number | null): PlacedPiece[] {
  const shown = new Map<PieceType, PlacedPiece>();
  for (const piece of placed) {
    if (!shown.has(piece.pieceType) || piece.id === preferred) shown.set(piece.pieceType, piece);
  }
  return placed.filter((piece) => shown.get(piece.pieceType) === piece);
}

// Beside each stand, the name of the player whose hand it holds: across the top of the near stand's
// body, under the far stand's.
export function standNameRect(side: StandSide): Rect {
  const height = 0.42;
  const body = side === "near" ? nearStandBody : farStandBody;
  const y = side === "near" ? body.y - height - 0.04 : body.y + body.height + 0.02;
  return { x: body.x, y, width: body.width, height };
}

const countOf = (pieces: readonly PieceWithId[]) => (kind: PieceType) =>
  pieces.reduce((n, piece) => n + (piece.piece.piece_type === kind ? 1 : 0), 0);

// Whether a colour's hand is shown on the near stand.
export const isNearStandColor = (color: Color, flipped: boolean) => (color === "Black") !== flipped;

// The rectangle of a board square, a hand kind's cell or a box kind's cell, or null.
export function extendedSquareRect(
  square: ExtendedSquare,
  board: Pick<Board, "black_hand" | "white_hand"> | null,
  flipped: boolean,
  boxPieces: readonly PieceWithId[] | null,
): Rect | null {
  if ("Square" in square) {
    const inner = square.Square.inner;
    const f = Math.floor(inner / 9);
    const r = inner % 9;
    if (!Number.isInteger(inner) || f < 0 || f > 8 || r < 0) return null;
    return squareRect(flipped, 8 - f, r);
  }
  if ("Hand" in square) {
    const [color, kind] = square.Hand;
    const side: StandSide = isNearStandColor(color, flipped) ? "near" : "far";
    const hand = (color === "Black" ? board?.black_hand : board?.white_hand) ?? [];
    const cells = walkStandCells(side, countOf(hand), kind);
    const cell = cells.at(-1);
    return cell && cell.kind === kind ? cell.rect : null;
  }
  if (!boxPieces) return null;
  const counts = countOf(boxPieces);
  if (counts(square.Box) === 0) return null;
  return walkBoxCells(counts).find((cell) => cell.kind === square.Box)?.rect ?? null;
}

export function insetCellRect(rect: Rect): Rect {
  const t = Math.min(0.06, rect.width / 4);
  return { x: rect.x + t, y: rect.y, width: rect.width - 2 * t, height: rect.height };
}

export type NumberLabel = { rect: Rect; number: number };

// The labels' side in units at a drawing scale (pixels per unit): the layout's own size while that
// is at least `minLabelPixels` on screen, larger on a small board so the numbers stay readable, but
// never more than the margin between the grid and the stands holds.
export const minLabelPixels = 17;
const maxLabelSide = 0.42;
export function numberLabelSide(scale: number, layoutSide: number): number {
  if (!(scale > 0)) return layoutSide;
  return Math.min(maxLabelSide, Math.max(layoutSide, minLabelPixels / scale));
}

export function fileNumberLabels(flipped: boolean, side: number = L.numberAreaHeight): NumberLabel[] {
  const y = flipped
    ? boardGridRect.y + boardGridRect.height + L.fileNumberYOffset
    : boardGridRect.y - side + L.fileNumberYOffset;
  return columnWidths.map((width, c) => ({
    rect: { x: boardGridRect.x + (columnStarts[c] ?? 0) + width / 2 - side / 2, y, width: side, height: side },
    number: flipped ? c + 1 : 9 - c,
  }));
}

export function rankNumberLabels(flipped: boolean, side: number = L.numberAreaWidth): NumberLabel[] {
  const x = flipped
    ? boardGridRect.x - side - L.rankNumberXOffset
    : boardGridRect.x + boardGridRect.width + L.rankNumberXOffset;
  return rowHeights.map((height, r) => ({
    rect: { x, y: boardGridRect.y + (rowStarts[r] ?? 0) + height / 2 - side / 2, width: side, height: side },
    number: flipped ? 9 - r : r + 1,
  }));
}

export function promotionDialogRect(anchor: { inner: number }, flipped: boolean): Rect {
  const centre = centreOf(squareRect(flipped, columnOf(anchor.inner), rowOf(anchor.inner)));
  const width = L.promotionDialogWidth;
  const height = L.promotionDialogHeight;
  const clamp = (v: number, lo: number, hi: number) => Math.min(Math.max(v, lo), hi);
  return {
    x: clamp(centre.x - width / 2, boardGridRect.x, boardGridRect.x + boardGridRect.width - width),
    y: clamp(centre.y - height / 2, boardGridRect.y, boardGridRect.y + boardGridRect.height - height),
    width,
    height,
  };
}

// Slot 0 is the promoted choice, slot 1 the unpromoted one.
export function promotionSlotRect(dialog: Rect, index: number): Rect {
  check(index === 0 || index === 1, () => `Invalid promotion dialog piece index: ${index}`);
  const x =
    dialog.x +
    L.promotionDialogHorizontalPadding +
    (index === 1 ? L.pieceWidth + L.promotionDialogHorizontalSpacing : 0);
  return { x, y: dialog.y + L.promotionDialogVerticalPadding, width: L.pieceWidth, height: L.pieceHeight };
}
