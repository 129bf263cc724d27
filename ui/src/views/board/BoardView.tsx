import { memo, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { useStore } from "zustand";
import type { Board, ExtendedSquare, HandPieceType, PieceWithId } from "../../generated/commands";
import { commands } from "../../generated/commands";
import { appStore } from "../../store/appStore";
import {
  selectArrowDisplayMode,
  selectAnimationDuration,
  selectAnimationEnabled,
  selectBoard,
  selectBuiltinLevels,
  selectCurrentNodeId,
  selectIsFlipped,
  selectKifu,
  selectLastMove,
  selectSessionType,
  selectShowBoardNumbers,
  selectTurn,
} from "../../store/selectors";
import { log } from "../../log";
import {
  boardImageRect,
  boardLayout,
  boxBody,
  boxFrame,
  boxKindCounts,
  extendedSquareRect,
  farStandBody,
  farStandFrame,
  fileNumberLabels,
  handKindCounts,
  innerOf,
  insetCellRect,
  numberLabelSide,
  layoutBoxPieces,
  layoutBoxRect,
  layoutHandPieces,
  nearStandBody,
  nearStandFrame,
  onePerKind,
  pieceRectInSquare,
  rankNumberLabels,
  squareRect,
  standNameRect,
  type KindCount,
  type PlacedPiece,
  type Rect,
} from "../../board/geometry";
import { boardImagesFor, kingFormsForView, numbersUrl } from "../../board/images";
import { standPlayers } from "../../board/standNames";
import { arrowsFromPvs, effectiveArrowMode } from "../../board/arrows";
import { createBoardClicks } from "../../board/clicks";
import { recentBoardMove } from "../../board/sounds";
import { BoardPiece } from "./BoardPiece";
import { ArrowLayer } from "./ArrowLayer";
import { PromotionDialogView } from "./PromotionDialogView";
import { useBoardBitmap } from "./useBoardBitmap";
import { woodColour, woodRect } from "../../board/boardPlaceholder";
import { useSpriteSheet } from "./useSpriteSheet";
import type { DisplayPv } from "../../generated/commands";

const L = boardLayout;
const clicks = createBoardClicks({ commands, logError: (m) => log.error(m), markBoardMove: () => recentBoardMove.set() });

// Targets travel as short texts so that the pieces' props stay plain values.
const encode = (square: ExtendedSquare) => JSON.stringify(square);
const decode = (target: string) => JSON.parse(target) as ExtendedSquare;
const rectProps = (r: Rect) => ({ x: r.x, y: r.y, width: r.width, height: r.height });
const other = (color: "Black" | "White") => (color === "Black" ? "White" : "Black");
const SQUARES = Array.from({ length: 81 }, (_, i) => ({ column: i % 9, row: Math.floor(i / 9) }));
const highlight = "rgba(100, 200, 255, 0.3)";

function useScale(container: React.RefObject<HTMLDivElement | null>) {
  const [size, setSize] = useState<{ width: number; height: number } | null>(null);
  useLayoutEffect(() => {
    const element = container.current;
    if (!element) return;
    const measure = () => setSize({ width: element.clientWidth, height: element.clientHeight });
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, [container]);
  if (!size || size.width <= 0 || size.height <= 0) return size ? 0 : null;
  const wide = size.width / size.height > L.totalWidth / L.totalHeight;
  return (wide ? size.height / L.totalHeight : size.width / L.totalWidth) * 0.98;
}

function useDevicePixelRatio() {
  const [ratio, setRatio] = useState(() => window.devicePixelRatio || 1);
  useEffect(() => {
    const query = window.matchMedia?.(`(resolution: ${ratio}dppx)`);
    if (!query) return;
    const change = () => setRatio(window.devicePixelRatio || 1);
    query.addEventListener("change", change);
    return () => query.removeEventListener("change", change);
  }, [ratio]);
  return ratio;
}

function lastMoveSquares(lastMove: ReturnType<typeof selectLastMove>): number[] {
  if (!lastMove || !("Normal" in lastMove)) return [];
  const record = lastMove.Normal;
  return "Normal" in record ? [record.Normal.from.inner, record.Normal.to.inner] : [record.Drop.to.inner];
}

// Where a piece id stood before the move, for the glide.
function animationStart(board: Board, flipped: boolean): { x: number; y: number } | null {
  const cache = board.animation_cache;
  if (!cache) return null;
  const id = cache.piece_id;
  for (let f = 0; f < 9; f++)
    for (let r = 0; r < 9; r++)
      if (cache.pieces_on_board[f]?.[r]?.id === id) {
        const rect = pieceRectInSquare(flipped, 8 - f, r);
        return { x: rect.x, y: rect.y };
      }
  const inHand = (hand: PieceWithId[], near: boolean) => layoutHandPieces(hand, near).find((p) => p.id === id)?.rect;
  const found =
    inHand(cache.black_hand, !flipped) ?? inHand(cache.white_hand, flipped) ?? layoutBoxPieces(cache.piece_box).find((p) => p.id === id)?.rect;
  return found ? { x: found.x, y: found.y } : null;
}

type Props = { liveLines: DisplayPv[] | null; storedLines: DisplayPv[] | null; isAnalyzing: boolean };

export function BoardView({ liveLines, storedLines, isAnalyzing }: Props) {
  const container = useRef<HTMLDivElement>(null);
  const glideLayer = useRef<SVGSVGElement>(null);
  const scale = useScale(container);
  const ratio = useDevicePixelRatio();
  const board = useStore(appStore, selectBoard);
  const flipped = useStore(appStore, selectIsFlipped);
  const lastMove = useStore(appStore, selectLastMove);
  const sessionType = useStore(appStore, selectSessionType);
  const levels = useStore(appStore, selectBuiltinLevels);
  const showNumbers = useStore(appStore, selectShowBoardNumbers);
  const kingDisplay = useStore(appStore, (s) => selectKifu(s)?.king_display ?? null);
  const gameInfo = useStore(appStore, (s) => selectKifu(s)?.game_info ?? null);
  const animationEnabled = useStore(appStore, selectAnimationEnabled);
  const animationDuration = useStore(appStore, selectAnimationDuration);
  const nodeId = useStore(appStore, selectCurrentNodeId);
  const arrowSetting = useStore(appStore, selectArrowDisplayMode);
  const evalVisible = useStore(appStore, (s) => s.evalDisplayVisible);
  const turn = useStore(appStore, selectTurn);

  const images = useMemo(() => boardImagesFor(levels), [levels]);
  const sheet = useSpriteSheet(images.pieces);
  const kings = useMemo(
    () => kingFormsForView(kingDisplay, flipped),
    [kingDisplay?.black_is_gyoku, kingDisplay?.white_is_gyoku, flipped], // eslint-disable-line react-hooks/exhaustive-deps
  );
  const bitmapWidth = scale ? Math.round(L.boardWidth * scale * ratio) : 0;
  const bitmapHeight = scale ? Math.round(L.boardHeight * scale * ratio) : 0;
  const bitmap = useBoardBitmap(images.board, bitmapWidth, bitmapHeight);
  const editing = sessionType === "StartPositionEdit";

  const context = useRef({ sessionType, flipped, hasSelection: false });
  context.current = { sessionType, flipped, hasSelection: !!board?.selected_square };
  const onTarget = useCallback((target: string) => void clicks.square(decode(target)), []);
  const onRotate = useCallback((target: string) => void clicks.rotate(decode(target), context.current), []);
  const onOutside = useCallback(() => void clicks.outside(), []);
  const pressedOnSurface = useRef(false);

  // One record when the board is first on screen with its picture and pieces.
  const reported = useRef(false);
  const pieceCount = board ? board.pieces_on_board.flat().filter(Boolean).length : 0;
  useEffect(() => {
    if (reported.current || !bitmap || !sheet || !board) return;
    reported.current = true;
    log.info(`[BoardView] Board drawn with ${pieceCount} pieces`);
  }, [bitmap, sheet, board, pieceCount]);

  const mode = effectiveArrowMode(sessionType, evalVisible, arrowSetting);
  const lines = isAnalyzing ? liveLines : storedLines;
  const arrows = useMemo(() => arrowsFromPvs(lines, mode, turn), [lines, mode, turn]);

  const players = standPlayers(gameInfo, flipped);

  if (scale === null) return <div ref={container} className="board-view" data-testid="board-view" />;
  const handOnNear = flipped ? board?.white_hand : board?.black_hand;
  const handOnFar = flipped ? board?.black_hand : board?.white_hand;
  const nearOwner = flipped ? "White" : "Black";
  const animatedId = animationEnabled && board?.animation_cache ? board.animation_cache.piece_id : null;
  const start = animatedId !== null && board ? animationStart(board, flipped) : null;

  const piece = (placed: PlacedPiece, target: ExtendedSquare, keyPrefix = "") => {
    if (!sheet) return null;
    const props = {
      pieceType: placed.pieceType,
      color: placed.color,
      ...rectProps(placed.rect),
      sheet,
      kings,
      target: encode(target),
      onClick: onTarget,
      onContextMenu: onRotate,
    };
    if (placed.id === animatedId) {
      const from = start ?? placed.rect;
      const glide = { fromX: from.x, fromY: from.y, durationMs: animationDuration * 1000, token: nodeId ?? "", scale, layer: glideLayer.current };
      return <BoardPiece key={keyPrefix + placed.id} {...props} glide={glide} />;
    }
    return <BoardPiece key={keyPrefix + placed.id} {...props} />;
  };

  // In the order of their ids, which a move leaves as it was: in the order of the squares, the moved
  // piece's element would be taken out and put back elsewhere at every step (pieces on the board
  // never overlap, so the order draws the same).
  const onBoard: { id: number; node: React.ReactNode }[] = [];
  if (board) {
    for (let f = 0; f < 9; f++)
      for (let r = 0; r < 9; r++) {
        const cell = board.pieces_on_board[f]?.[r];
        if (!cell) continue;
        const color = flipped ? other(cell.piece.color) : cell.piece.color;
        const rect = pieceRectInSquare(flipped, 8 - f, r);
        onBoard.push({ id: cell.id, node: piece({ id: cell.id, pieceType: cell.piece.piece_type, color, rect }, { Square: { inner: 9 * f + r } }) });
      }
  }
  const boardPieces = onBoard.sort((a, b) => a.id - b.id).map(({ node }) => node);
  const handPieces = (hand: PieceWithId[] | undefined, near: boolean, owner: "Black" | "White") =>
    onePerKind(layoutHandPieces(hand ?? [], near), animatedId)
      .reverse()
      .map((placed) => piece(placed, { Hand: [owner, placed.pieceType as HandPieceType] }));
  const boxPieces =
    editing && board ? onePerKind(layoutBoxPieces(board.piece_box), animatedId).map((p) => piece({ ...p, color: "Black" }, { Box: p.pieceType as "Pawn" })) : [];
  const counts = board
    ? [
        ...handKindCounts(handOnFar ?? [], false).map((count) => ({ ...count, key: `far-${count.kind}` })),
        ...handKindCounts(handOnNear ?? [], true).map((count) => ({ ...count, key: `near-${count.kind}` })),
        ...(editing ? boxKindCounts(board.piece_box).map((count) => ({ ...count, key: `box-${count.kind}` })) : []),
      ]
    : [];

  const selectedRect = (() => {
    const selected = board?.selected_square;
    if (!selected) return null;
    const rect = extendedSquareRect(selected, board, flipped, editing ? board.piece_box : null);
    if (!rect) return null;
    return "Square" in selected ? rect : insetCellRect(rect);
  })();
  const kindAreas = (() => {
    if (!board) return [];
    const areas: { key: string; rect: Rect; target: ExtendedSquare }[] = [];
    const kinds = (pieces: PieceWithId[]) => [...new Set(pieces.map((p) => p.piece.piece_type))];
    for (const color of ["Black", "White"] as const) {
      for (const kind of kinds(color === "Black" ? board.black_hand : board.white_hand)) {
        const target: ExtendedSquare = { Hand: [color, kind as HandPieceType] };
        const rect = extendedSquareRect(target, board, flipped, null);
        if (rect) areas.push({ key: `h-${color}-${kind}`, rect, target });
      }
    }
    if (editing)
      for (const kind of kinds(board.piece_box)) {
        const target: ExtendedSquare = { Box: kind as "Pawn" };
        const rect = extendedSquareRect(target, board, flipped, board.piece_box);
        if (rect) areas.push({ key: `b-${kind}`, rect, target });
      }
    return areas;
  })();

  return (
    <div
      ref={container}
      className="board-view"
      data-testid="board-view"
      onMouseDown={(event) => {
        const target = event.target as Element;
        pressedOnSurface.current = target === container.current || target.hasAttribute("data-board-surface");
      }}
      onClick={(event) => {
        const target = event.target as Element;
        const onSurface = target === container.current || target.hasAttribute("data-board-surface");
        if (onSurface && pressedOnSurface.current) onOutside();
      }}
      onContextMenu={(event) => event.preventDefault()}
    >
      <svg
        data-board-surface=""
        data-testid="board-svg"
        data-scale={scale}
        width={L.totalWidth * scale}
        height={L.totalHeight * scale}
        viewBox={`0 0 ${L.totalWidth} ${L.totalHeight}`}
        overflow="visible"
        style={{ transform: `translateY(${0.1 * scale}px)` }}
      >
        <rect {...layoutBoxRect} fill="transparent" onClick={onOutside} />
        <rect {...boardImageRect} fill="transparent" style={{ cursor: "pointer" }} onClick={onOutside} />
        {images.standl && <image href={images.standl} {...farStandFrame} preserveAspectRatio="xMidYMid meet" pointerEvents="none" />}
        <rect {...farStandBody} fill="transparent" data-testid="far-stand" style={{ cursor: "pointer" }} onClick={() => void clicks.stand("far", context.current)} />
        {images.standr && <image href={images.standr} {...nearStandFrame} preserveAspectRatio="xMidYMid meet" pointerEvents="none" />}
        <rect {...nearStandBody} fill="transparent" data-testid="near-stand" style={{ cursor: "pointer" }} onClick={() => void clicks.stand("near", context.current)} />
        {editing && (
          <>
            {images.box && <image href={images.box} {...boxFrame} preserveAspectRatio="xMidYMid meet" pointerEvents="none" />}
            <rect {...boxBody} fill="transparent" data-testid="piece-box" style={{ cursor: "pointer" }} onClick={() => void clicks.box(context.current)} />
          </>
        )}
        {/* The picture takes a moment to decode after start-up: until it is ready the board is its
            plain colour, so the pieces never stand on the bare background. */}
        {bitmap ? (
          <image href={bitmap} {...boardImageRect} preserveAspectRatio="none" pointerEvents="none" data-testid="board-image" />
        ) : (
          images.board && (
            <rect {...woodRect(boardImageRect)} rx={woodRect(boardImageRect).width / 200} fill={woodColour(levels?.board_level ?? 0)} pointerEvents="none" data-testid="board-placeholder" />
          )
        )}
        {showNumbers && <NumberLabels flipped={flipped} scale={scale} />}
        {SQUARES.map(({ column, row }) => {
          const inner = innerOf(column, row);
          return (
            <rect
              key={inner}
              {...squareRect(flipped, column, row)}
              fill="transparent"
              data-square={inner}
              style={{ cursor: "pointer" }}
              onClick={() => onTarget(encode({ Square: { inner } }))}
            />
          );
        })}
        {board &&
          lastMoveSquares(lastMove).map((inner, i, all) => {
            const rect = extendedSquareRect({ Square: { inner } }, board, flipped, null);
            const destination = i === all.length - 1;
            return rect ? (
              <rect key={`last-${i}`} {...rect} fill={destination ? "rgba(100, 200, 255, 0.4)" : highlight} pointerEvents="none" data-testid={destination ? "last-move-to" : "last-move-from"} />
            ) : null;
          })}
        {selectedRect && <rect {...selectedRect} fill={highlight} pointerEvents="none" data-testid="selection" />}
        {kindAreas.map(({ key, rect, target }) => (
          <rect key={key} {...rect} fill="transparent" style={{ cursor: "pointer" }} onClick={() => onTarget(encode(target))} />
        ))}
        {sheet && (
          <g data-testid="pieces">
            {boardPieces}
            {handPieces(handOnFar, false, other(nearOwner))}
            {handPieces(handOnNear, true, nearOwner)}
            {boxPieces}
          </g>
        )}
        {sheet && <KindCounts counts={counts} />}
        <StandNames near={players.near} far={players.far} />
        <ArrowLayer arrows={arrows} flipped={flipped} board={board} sheet={sheet} kings={kings} />
        {board?.promotion_dialog && sheet && (
          <PromotionDialogView dialog={board.promotion_dialog} flipped={flipped} sheet={sheet} onChoose={(p) => void clicks.promotion(p)} />
        )}
      </svg>
      <svg ref={glideLayer} className="board-piece-glide" aria-hidden="true" />
    </div>
  );
}

// A kind's count beside its one piece; a kind of one shows none.
function KindCounts({ counts }: { counts: (KindCount & { key: string })[] }) {
  return (
    <g pointerEvents="none" data-testid="kind-counts">
      {counts.map(({ key, count, rect }) => (
        <text key={key} className="board-kind-count" data-count-of={key} x={rect.x + rect.width / 2} y={rect.y + rect.height * 0.62}>
          {count}
        </text>
      ))}
    </g>
  );
}

const StandNames = memo(function StandNames({ near, far }: { near: string; far: string }) {
  const label = (side: "near" | "far", text: string) => {
    const rect = standNameRect(side);
    return (
      <text className="board-stand-name" data-testid={`${side}-stand-name`} x={rect.x + rect.width / 2} y={rect.y + rect.height / 2}>
        {text}
      </text>
    );
  };
  return (
    <g pointerEvents="none">
      {label("far", far)}
      {label("near", near)}
    </g>
  );
});

// Drawn again only when the board is turned or resized.
const NumberLabels = memo(function NumberLabels({ flipped, scale }: { flipped: boolean; scale: number }) {
  const label = (rect: Rect, column: number, row: number, key: string) => (
    <svg key={key} {...rectProps(rect)} viewBox={`${column * 83} ${row * 83} 83 83`} preserveAspectRatio="xMidYMid meet" pointerEvents="none">
      <image href={numbersUrl} width={747} height={166} />
    </svg>
  );
  return (
    <g data-testid="board-numbers">
      {fileNumberLabels(flipped, numberLabelSide(scale, L.numberAreaHeight)).map(({ rect, number }) => label(rect, number - 1, 1, `f${number}`))}
      {rankNumberLabels(flipped, numberLabelSide(scale, L.numberAreaWidth)).map(({ rect, number }) => label(rect, number - 1, 0, `r${number}`))}
    </g>
  );
});
