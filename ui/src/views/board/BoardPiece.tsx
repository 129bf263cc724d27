import { memo, type RefObject, useEffect, useLayoutEffect, useRef } from "react";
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

// A piece's glide to its rectangle: from where it stood before the step that moved it (`token` names
// that step: a new one starts a new glide), drawn on `layer`, the board's glide layer, at `scale`
// pixels per unit of the board's drawing.
export type Glide = { fromX: number; fromY: number; durationMs: number; token: string; scale: number; layer: SVGSVGElement | null };

type Point = { x: number; y: number };

// The cubic ease-out, 1 - (1 - t)³, as the curve the browser runs.
const EASE_OUT = "cubic-bezier(0.33, 1, 0.68, 1)";

// The glide layer's place for a piece's rectangle at `point`: the layer, of the piece's size, starts
// centred in the board's box, as the board itself is (which stands a tenth of a unit lower).
const layerOffset = (point: Point, width: number, height: number, scale: number) => ({
  x: (point.x + width / 2 - boardLayout.totalWidth / 2) * scale,
  y: (point.y + height / 2 - boardLayout.totalHeight / 2 + 0.1) * scale,
});
const translate = ({ x, y }: Point) => `translate(${x}px, ${y}px)`;

// While a piece glides, it is hidden on the board and its copy on the glide layer, a layer of its
// own over the board, is moved by the browser's own animation of the layer's transform: the frames
// of the glide cost the page no script, no layout and no drawing of the board. The piece keeps its
// element from step to step (only its rectangle changes), so a step adds and removes no pieces.
function useGlide(piece: RefObject<SVGGElement | null>, glide: Glide | undefined, rect: Point & { width: number; height: number }) {
  const { x, y, width, height } = rect;
  const shown = useRef<{ token: string | null; at: Point; scale: number }>({ token: null, at: { x, y }, scale: 1 });
  const animation = useRef<Animation | null>(null);
  const token = glide?.token ?? null;
  useLayoutEffect(() => {
    const element = piece.current;
    const layer = glide?.layer ?? null;
    const last = shown.current;
    if (!element) return;
    // Where the glide starts: a new step's from its own start, a change of the target while gliding
    // (the board turned) from where the piece stands in the glide now, else from where it stood.
    let from: Point = last.at;
    if (glide && token !== last.token) from = { x: glide.fromX, y: glide.fromY };
    else if (layer && animation.current?.playState === "running") {
      const now = new DOMMatrixReadOnly(getComputedStyle(layer).transform);
      from = {
        x: now.e / last.scale - width / 2 + boardLayout.totalWidth / 2,
        y: now.f / last.scale - 0.1 - height / 2 + boardLayout.totalHeight / 2,
      };
    }
    shown.current = { token, at: { x, y }, scale: glide?.scale ?? 1 };
    // The piece shows on the board again; the layer hides once no piece glides on it (another
    // piece's glide may have started on it in the same drawing).
    const settle = () => {
      element.style.visibility = "";
      if (layer && !layer.getAnimations?.().some((other) => other.playState === "running")) layer.style.display = "";
    };
    const running = animation.current;
    animation.current = null;
    running?.cancel();
    if (!glide || !layer || glide.durationMs <= 0 || (from.x === x && from.y === y) || typeof layer.animate !== "function") {
      return settle();
    }
    layer.setAttribute("width", String(width * glide.scale));
    layer.setAttribute("height", String(height * glide.scale));
    layer.setAttribute("viewBox", `${x} ${y} ${width} ${height}`);
    layer.style.display = "block";
    element.style.visibility = "hidden";
    const next = layer.animate(
      [{ transform: translate(layerOffset(from, width, height, glide.scale)) }, { transform: translate(layerOffset({ x, y }, width, height, glide.scale)) }],
      { duration: glide.durationMs, easing: EASE_OUT },
    );
    const ended = () => {
      if (animation.current !== next) return;
      animation.current = null;
      settle();
    };
    next.onfinish = ended;
    next.oncancel = ended;
    animation.current = next;
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the glide is told by its token and its numbers
  }, [token, x, y, width, height, glide?.scale, glide?.durationMs, glide?.layer]);
  useEffect(() => () => animation.current?.cancel(), []);
}

function PieceElement(props: PieceProps & { glide?: Glide }) {
  const { target, onClick, onContextMenu, pointer = true, glide } = props;
  const element = useRef<SVGGElement>(null);
  useGlide(element, glide, props);
  return (
    <g
      ref={element}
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
      {glide?.layer && createPortal(<PieceImage {...props} />, glide.layer)}
    </g>
  );
}
export const BoardPiece = memo(PieceElement);
