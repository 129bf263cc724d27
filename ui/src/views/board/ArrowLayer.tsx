import { memo, useId } from "react";
import type { Board, KingDisplaySetting } from "../../generated/commands";
import { arrowEnds, arrowShape, dropOrigin, rankBadgeRadius, type Arrow } from "../../board/arrows";
import { columnOf, layoutBoxRect, pieceRectInSquare, rowOf, type Rect } from "../../board/geometry";
import { greenHeadUrl, orangeHeadUrl, type SpriteSheet } from "../../board/images";
import { PieceImage } from "./BoardPiece";
import type { Color, PieceType } from "../../generated/commands";

// The shaft pictures: a band that widens from 55 px at the top to 101 px at the bottom of 256 × 301.
const shaftColours = { primary: "rgb(47,70,5)", alternative: "rgb(148,2,0)" } as const;

type MovingPiece = { pieceType: PieceType; color: Color; rect: Rect };

function movingPiece(arrow: Arrow, board: Board | null, flipped: boolean): MovingPiece | null {
  if (!board) return null;
  if (arrow.kind.type === "move") {
    const inner = arrow.kind.from.inner;
    const cell = board.pieces_on_board[Math.floor(inner / 9)]?.[inner % 9];
    if (!cell) return null;
    const color = flipped ? (cell.piece.color === "Black" ? "White" : "Black") : cell.piece.color;
    return { pieceType: cell.piece.piece_type, color, rect: pieceRectInSquare(flipped, columnOf(inner), rowOf(inner)) };
  }
  const origin = dropOrigin(arrow.kind, board, flipped);
  return origin.piece ? { pieceType: origin.piece.pieceType, color: origin.piece.color, rect: origin.piece.rect } : null;
}

type Props = { arrows: Arrow[]; flipped: boolean; board: Board | null; sheet: SpriteSheet | null; kings: KingDisplaySetting };

function ArrowLayerElement({ arrows, flipped, board, sheet, kings }: Props) {
  const id = useId().replace(/:/g, "");
  const ordered = [...arrows.filter((a) => a.role === "alternative"), ...arrows.filter((a) => a.role === "primary")];
  return (
    <g pointerEvents="none" data-testid="arrow-layer">
      <defs>
        <filter id={`${id}-silhouette`} colorInterpolationFilters="sRGB">
          <feColorMatrix type="matrix" values="0 0 0 0 0  0 0 0 0 0  0 0 0 0 0  0 0 0 1 0" />
        </filter>
      </defs>
      {ordered.map((arrow, index) => {
        const { from, to } = arrowEnds(arrow, board, flipped);
        const shape = arrowShape(from, to, arrow.role);
        if (!shape) return null;
        const piece = sheet ? movingPiece(arrow, board, flipped) : null;
        const maskId = `${id}-mask-${index}`;
        const { head, shaft } = shape;
        return (
          <g key={index} data-arrow={arrow.role}>
            {piece && sheet && (
              <mask id={maskId} maskUnits="userSpaceOnUse" {...layoutBoxRect}>
                <rect {...layoutBoxRect} fill="white" />
                <g filter={`url(#${id}-silhouette)`}>
                  <PieceImage {...piece} {...piece.rect} sheet={sheet} kings={kings} />
                </g>
              </mask>
            )}
            <g opacity={shape.opacity} mask={piece && sheet ? `url(#${maskId})` : undefined}>
              {shaft && (
                <g transform={`rotate(${shaft.angle} ${shaft.cx} ${shaft.cy})`}>
                  <svg
                    x={shaft.cx - shaft.width / 2}
                    y={shaft.cy - shaft.height / 2}
                    width={shaft.width}
                    height={shaft.height}
                    viewBox="0 0 256 301"
                    preserveAspectRatio="none"
                  >
                    <polygon points="99,0 154,0 176,301 75,301" fill={shaftColours[arrow.role]} />
                  </svg>
                </g>
              )}
              <g transform={`rotate(${head.angle} ${head.cx} ${head.cy})`}>
                <image
                  href={arrow.role === "primary" ? greenHeadUrl : orangeHeadUrl}
                  x={head.cx - head.width / 2}
                  y={head.cy - head.height / 2}
                  width={head.width}
                  height={head.height}
                  preserveAspectRatio="none"
                />
              </g>
            </g>
            <g data-arrow-rank={arrow.rank}>
              <circle cx={shape.badge.x} cy={shape.badge.y} r={rankBadgeRadius} fill={shaftColours[arrow.role]} stroke="#fff" strokeWidth={0.03} />
              <text className="arrow-rank" x={shape.badge.x} y={shape.badge.y}>
                {arrow.rank}
              </text>
            </g>
          </g>
        );
      })}
    </g>
  );
}
export const ArrowLayer = memo(ArrowLayerElement);
