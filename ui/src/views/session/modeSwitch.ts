import type { ActiveSessionSnapshot } from "../../generated/commands";
import { isReviewActive } from "../../store/selectors";
import { sessionText } from "../../messages/sessionText";

// What leaving the active session takes, decided from the snapshot at the moment of the request.

export type ExitAction = "abort_game" | "leave_analysis" | "stop_review";

export type ModeSwitchDecision =
  | { kind: "nothing" }
  | { kind: "proceed" }
  | { kind: "leave-then-proceed" }
  | { kind: "ask"; title: string; description: string; confirmLabel: string; exit: ExitAction }
  | { kind: "ask-start-position-edit" };

export function decideModeSwitch(active: ActiveSessionSnapshot | null | undefined): ModeSwitchDecision {
  if (!active) return { kind: "nothing" };
  if ("Game" in active) {
    if (active.Game.game_end) return { kind: "leave-then-proceed" };
    return {
      kind: "ask",
      title: sessionText.abortGameQuestion,
      description: sessionText.abortGameDescription,
      confirmLabel: sessionText.abortConfirm,
      exit: "abort_game",
    };
  }
  if ("Analysis" in active) {
    const phase = active.Analysis.progress.phase;
    const finished = phase === "Completed" || phase === "Stopping" || (typeof phase === "object" && "Error" in phase);
    if (finished) return { kind: "leave-then-proceed" };
    return {
      kind: "ask",
      title: sessionText.stopAnalysisQuestion,
      description: sessionText.stopAnalysisDescription,
      confirmLabel: sessionText.abortConfirm,
      exit: "leave_analysis",
    };
  }
  if ("StartPositionEdit" in active) return { kind: "ask-start-position-edit" };
  if ("KifuEdit" in active && isReviewActive(active.KifuEdit.review)) {
    return {
      kind: "ask",
      title: sessionText.stopReviewQuestion,
      description: sessionText.stopReviewDescription,
      confirmLabel: sessionText.stopReviewConfirm,
      exit: "stop_review",
    };
  }
  return { kind: "proceed" };
}
