import { memo, useEffect, useLayoutEffect, useRef } from "react";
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

const easeOut = (t: number) => 1 - (1 - t) ** 3;

// The piece that just moved: it glides from `from` to its rectangle. A change of the target while
// the element lives glides on from where the piece is now.
function AnimatedPieceElement(props: PieceProps & { fromX: number; fromY: number; durationMs: number }) {
  const group = useRef<SVGGElement>(null);
  const position = useRef({ x: props.fromX, y: props.fromY });
  const frame = useRef(0);
  const place = () => {
    group.current?.setAttribute("transform", `translate(${position.current.x - props.x} ${position.current.y - props.y})`);
  };
  useLayoutEffect(place);
  useEffect(() => {
    const startX = position.current.x;
    const startY = position.current.y;
    if (startX === props.x && startY === props.y) return;
    const started = performance.now();
    const step = (now: number) => {
      const t = props.durationMs <= 0 ? 1 : Math.min(1, (now - started) / props.durationMs);
      const k = easeOut(t);
      position.current = { x: startX + (props.x - startX) * k, y: startY + (props.y - startY) * k };
      place();
      if (t < 1) frame.current = requestAnimationFrame(step);
    };
    frame.current = requestAnimationFrame(step);
    return () => cancelAnimationFrame(frame.current);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [props.x, props.y, props.durationMs]);
  return (
    <g ref={group}>
      <PieceElement {...props} />
    </g>
  );
}
export const AnimatedBoardPiece = memo(AnimatedPieceElement);
