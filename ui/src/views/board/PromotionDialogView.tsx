import { useId, useState } from "react";
import type { KingDisplaySetting, PieceType, PromotionDialog } from "../../generated/commands";
import { promotionDialogRect, promotionSlotRect } from "../../board/geometry";
import type { SpriteSheet } from "../../board/images";
import { PieceImage } from "./BoardPiece";

const promoted: Partial<Record<PieceType, PieceType>> = {
  Pawn: "ProPawn",
  Lance: "ProLance",
  Knight: "ProKnight",
  Silver: "ProSilver",
  Bishop: "ProBishop",
  Rook: "ProRook",
};
export const promotedForm = (type: PieceType): PieceType => promoted[type] ?? type;

const noKings: KingDisplaySetting = { black_is_gyoku: false, white_is_gyoku: false };

type Props = { dialog: PromotionDialog; flipped: boolean; sheet: SpriteSheet; onChoose(promote: boolean): void };

// The two choices over the destination: the promoted piece on the left, the piece as it is on the right.
export function PromotionDialogView({ dialog, flipped, sheet, onChoose }: Props) {
  const [hover, setHover] = useState<"promote" | "unpromote" | null>(null);
  const id = useId().replace(/:/g, "");
  const panel = promotionDialogRect(dialog.anchor, flipped);
  const color = flipped ? (dialog.color === "Black" ? "White" : "Black") : dialog.color;
  const slot = (index: 0 | 1, choice: "promote" | "unpromote", type: PieceType) => {
    const rect = promotionSlotRect(panel, index);
    return (
      <g key={choice}>
        <rect
          {...rect}
          rx={0.04}
          data-testid={`promotion-${choice}`}
          fill={hover === choice ? "rgba(100, 200, 255, 0.2)" : "transparent"}
          style={{ cursor: "pointer" }}
          onMouseEnter={() => setHover(choice)}
          onMouseLeave={() => setHover(null)}
          onClick={(event) => {
            event.stopPropagation();
            onChoose(choice === "promote");
          }}
        />
        <g pointerEvents="none">
          <PieceImage pieceType={type} color={color} {...rect} sheet={sheet} kings={noKings} />
        </g>
      </g>
    );
  };
  return (
    <g data-testid="promotion-dialog" onClick={(event) => event.stopPropagation()}>
      <defs>
        <filter id={`${id}-shadow`} x="-10%" y="-10%" width="130%" height="130%">
          <feDropShadow dx={0.02} dy={0.02} stdDeviation={0.04} floodColor="rgba(0,0,0,0.25)" />
        </filter>
      </defs>
      <rect
        {...panel}
        rx={0.06}
        fill="rgba(255, 255, 255, 0.95)"
        stroke="rgba(180, 170, 155, 0.8)"
        strokeWidth={0.02}
        filter={`url(#${id}-shadow)`}
      />
      {dialog.promote_available && slot(0, "promote", promotedForm(dialog.piece_type))}
      {dialog.unpromote_available && slot(1, "unpromote", dialog.piece_type)}
    </g>
  );
}
