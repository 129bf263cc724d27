import { useEffect, useRef } from "react";
import { commands } from "../../generated/commands";
import { appStore } from "../../store/appStore";
import { isOverlayOpen } from "../../store/modalStore";
import { selectMoveList } from "../../store/selectors";
import { isTextTarget } from "./fileShortcuts";
import { createRecordStepper, keyMove, type RecordMove, wheelMove, wheelStepAllowed } from "./recordNavigation";

// The arrows, PageUp / PageDown, Home / End and the wheel move through the record anywhere in the
// window (a text field keeps its own keys; a list that has the focus moves its own selection).

// `beforeStep` clears the board's recent-move mark, so that stepping never sounds like a move.
export function useRecordNavigation(beforeStep: () => void = () => undefined): void {
  const clearMark = useRef(beforeStep);
  clearMark.current = beforeStep;
  const lastWheel = useRef<number | null>(null);
  useEffect(() => {
    const stepper = createRecordStepper({
      moveList: () => selectMoveList(appStore.getState()),
      beforeStep: () => clearMark.current(),
      navigate: (nodeId) => void commands.navigate(nodeId, "Natural"),
      now: () => performance.now(),
    });
    const dropWhenCaughtUp = appStore.subscribe((state) => stepper.moveListArrived(selectMoveList(state)?.current_index));
    // The default action is cancelled only when a step was taken.
    const step = (event: Event, move: RecordMove): boolean => {
      if (stepper.move(move) !== null) {
        event.preventDefault();
        return true;
      }
      return false;
    };
    const ignored = (event: Event) => isOverlayOpen() || isTextTarget(event.target);
    const onKey = (event: KeyboardEvent) => {
      const move = keyMove(event.key);
      if (move === null || event.defaultPrevented || event.ctrlKey || event.altKey || event.metaKey || ignored(event)) return;
      step(event, move);
    };
    const onWheel = (event: WheelEvent) => {
      const move = wheelMove(event.deltaY);
      if (move === null || ignored(event)) return;
      if ((event.target as Element | null)?.closest?.("[data-scroll-navigation-ignore]")) return;
      const now = performance.now();
      if (!wheelStepAllowed(lastWheel.current, now)) return;
      if (step(event, move)) lastWheel.current = now;
    };
    window.addEventListener("keydown", onKey);
    window.addEventListener("wheel", onWheel, { passive: false });
    return () => {
      dropWhenCaughtUp();
      window.removeEventListener("keydown", onKey);
      window.removeEventListener("wheel", onWheel);
    };
  }, []);
}
