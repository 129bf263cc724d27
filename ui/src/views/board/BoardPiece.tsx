import { memo, useEffect, useLayoutEffect, useRef } from "react";
import { createPortal } from "react-dom";
import { boardLayout } from "../../board/geometry";
import type { Color, KingDisplaySetting, PieceType } from "../../generated/commands";
import { spriteCell, type SpriteSheet } from "../../board/images";

// One piece: its cell of the sprite sheet stretched over its rectangle. Every input is a plain value
// or a stable handler, so a piece is drawn again only when it really changed.

export type PieceProps = {
  pieceType: PieceType;
  color: Color;
  x: number;
  y: number;
  width: number;
  height: number;
  sheet: SpriteSheet;
  kings: KingDisplaySetting;
  target: string;
  onClick?: (target: string) => void;
  onContextMenu?: (target: string) => void;
  pointer?: boolean;
};

export function PieceImage({ pieceType, color, x, y, width, height, sheet, kings }: Omit<PieceProps, "target">) {
  const { column, row } = spriteCell(pieceType, color, kings);
  const cw = sheet.width / 8;
  const ch = sheet.height / 4;
  return (
    <svg x={x} y={y} width={width} height={height} viewBox={`${column * cw} ${row * ch} ${cw} ${ch}`} preserveAspectRatio="none" overflow="hidden">
      <image href={sheet.path} width={sheet.width} height={sheet.height} />
    </svg>
  );
}

function PieceElement(props: PieceProps) {
  const { target, onClick, onContextMenu, pointer = true } = props;
  return (
    <g
      data-piece={target}
      data-piece-type={props.pieceType}
      style={{ cursor: pointer ? "pointer" : undefined, pointerEvents: pointer ? undefined : "none" }}
      onClick={onClick ? () => onClick(target) : undefined}
      onContextMenu={(event) => {
        event.preventDefault();
        onContextMenu?.(target);
      }}
    >
      <PieceImage {...props} />
    </g>
  );
}
export const BoardPiece = memo(PieceElement);

// The cubic ease-out, 1 - (1 - t)³, as the curve the browser runs.
const EASE_OUT = "cubic-bezier(0.33, 1, 0.68, 1)";

type GlideProps = PieceProps & {
  fromX: number;
  fromY: number;
  durationMs: number;
  // The board's size on the screen, in pixels per unit of its drawing.
  scale: number;
  // The board's box, over which the gliding piece is drawn (the board itself is centred in it).
  layer: HTMLElement | null;
};
type Point = { x: number; y: number };

// The piece that just moved: it glides from `from` to its rectangle. While it glides, the piece on
// the board is hidden and a copy of it, on a layer of its own over the board, is moved by the
// browser's own animation of its transform: the frames of the glide cost the page no script, no
// layout and no drawing of the board. A change of the target while the element lives glides on from
// where the piece is now.
function AnimatedPieceElement(props: GlideProps) {
  const { x, y, width, height, scale, durationMs, layer } = props;
  const piece = useRef<SVGGElement>(null);
  const glider = useRef<SVGSVGElement>(null);
  const glide = useRef<{ from: Point; to: Point | null; scale: number }>({ from: { x: props.fromX, y: props.fromY }, to: null, scale });
  const animation = useRef<Animation | null>(null);
  useLayoutEffect(() => {
    const shown = piece.current;
    const copy = glider.current;
    if (!shown) return;
    const at = glide.current;
    // The copy's place for the piece's rectangle at `point`: its box starts centred in the layer.
    const offset = (point: Point, k: number) =>
      `translate(${(point.x + width / 2 - boardLayout.totalWidth / 2) * k}px, ${(point.y + height / 2 - boardLayout.totalHeight / 2 + 0.1) * k}px)`;
    if (at.to && copy && animation.current?.playState === "running") {
      const now = new DOMMatrixReadOnly(getComputedStyle(copy).transform);
      at.from = {
        x: now.e / at.scale - width / 2 + boardLayout.totalWidth / 2,
        y: now.f / at.scale - 0.1 - height / 2 + boardLayout.totalHeight / 2,
      };
    } else if (at.to) at.from = at.to;
    at.to = { x, y };
    at.scale = scale;
    const settle = () => {
      shown.style.visibility = "";
      if (copy) copy.style.display = "none";
    };
    animation.current?.cancel();
    animation.current = null;
    const still = at.from.x === x && at.from.y === y;
    if (still || durationMs <= 0 || !copy || typeof copy.animate !== "function") return settle();
    shown.style.visibility = "hidden";
    copy.style.display = "";
    const running = copy.animate([{ transform: offset(at.from, scale) }, { transform: offset(at.to, scale) }], {
      duration: durationMs,
      easing: EASE_OUT,
    });
    running.onfinish = settle;
    running.oncancel = settle;
    animation.current = running;
  }, [x, y, width, height, scale, durationMs]);
  useEffect(() => () => animation.current?.cancel(), []);
  return (
    <g ref={piece}>
      <PieceElement {...props} />
      {layer &&
        createPortal(
          <svg ref={glider} className="board-piece-glide" width={width * scale} height={height * scale} viewBox={`${x} ${y} ${width} ${height}`} aria-hidden="true">
            <PieceImage {...props} />
          </svg>,
          layer,
        )}
    </g>
  );
}
export const AnimatedBoardPiece = memo(AnimatedPieceElement);
