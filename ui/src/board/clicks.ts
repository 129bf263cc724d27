import type { CommandResult, ExtendedSquare, SessionType, Square } from "../generated/commands";
import { callCommand } from "../services/commandCall";

// The board's clicks as the backend's commands. The interface decides nothing here: each click goes
// out as it is, and the next snapshot shows what the backend made of it. Failures are only logged.

type Result = CommandResult<null, unknown>;
export type BoardCommands = {
  clickSquare(square: ExtendedSquare): Promise<Result>;
  clickOutside(): Promise<Result>;
  clickPromotionDialog(promote: boolean): Promise<Result>;
  rotatePiece(square: Square): Promise<Result>;
};
export type ClickDeps = {
  commands: BoardCommands;
  logError(message: string): void;
  markBoardMove(): void;
};

async function send(deps: ClickDeps, call: () => Promise<Result>, failure: string): Promise<void> {
  await callCommand(call, failure, { report: deps.logError });
}

export type StandSideClicked = "near" | "far";
export type BoardClickContext = { sessionType: SessionType | null; flipped: boolean; hasSelection: boolean };

export function createBoardClicks(deps: ClickDeps) {
  const outside = () => send(deps, () => deps.commands.clickOutside(), "Click outside failed");
  return {
    square(square: ExtendedSquare) {
      deps.markBoardMove();
      return send(deps, () => deps.commands.clickSquare(square), "Click failed");
    },
    outside,
    // In start-position edit a stand's body takes the selected piece into that colour's hand; the
    // backend takes the kind from the piece, "Pawn" only fills the pair.
    stand(side: StandSideClicked, context: BoardClickContext) {
      if (context.sessionType !== "StartPositionEdit" || !context.hasSelection) return outside();
      const color = (side === "near") !== context.flipped ? "Black" : "White";
      return send(
        deps,
        () => deps.commands.clickSquare({ Hand: [color, "Pawn"] }),
        "Move to hand failed",
      );
    },
    box(context: BoardClickContext) {
      if (!context.hasSelection) return outside();
      return send(deps, () => deps.commands.clickSquare({ Box: "Pawn" }), "Move to box failed");
    },
    // A right click on a board piece in start-position edit turns it; the selection goes first.
    async rotate(square: ExtendedSquare, context: BoardClickContext) {
      if (context.sessionType !== "StartPositionEdit" || !("Square" in square)) return;
      try {
        await deps.commands.clickOutside();
      } catch {
        // Whatever the answer, the rotation follows.
      }
      await send(deps, () => deps.commands.rotatePiece(square.Square), "Rotate piece failed");
    },
    promotion(promote: boolean) {
      deps.markBoardMove();
      return promote
        ? send(deps, () => deps.commands.clickPromotionDialog(true), "Promotion failed")
        : send(deps, () => deps.commands.clickPromotionDialog(false), "Unpromote failed");
    },
  };
}
export type BoardClicks = ReturnType<typeof createBoardClicks>;
