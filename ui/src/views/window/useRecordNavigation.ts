import { useEffect, useRef } from "react";
import { commands } from "../../generated/commands";
import { appStore } from "../../store/appStore";
import { isOverlayOpen } from "../../store/modalStore";
import { selectMoveList } from "../../store/selectors";
import { createRecordStepper, keyDirection, wheelDirection, wheelStepAllowed } from "./recordNavigation";

// Arrow keys and the wheel step through the record anywhere in the window.

function isTextTarget(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target.isContentEditable || target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement;
}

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
    const step = (event: Event, direction: 1 | -1): boolean => {
      if (stepper.step(direction) !== null) {
        event.preventDefault();
        return true;
      }
      return false;
    };
    const ignored = (event: Event) => isOverlayOpen() || isTextTarget(event.target);
    const onKey = (event: KeyboardEvent) => {
      const direction = keyDirection(event.key);
      if (direction === null || ignored(event)) return;
      step(event, direction);
    };
    const onWheel = (event: WheelEvent) => {
      const direction = wheelDirection(event.deltaY);
      if (direction === null || ignored(event)) return;
      if ((event.target as Element | null)?.closest?.("[data-scroll-navigation-ignore]")) return;
      const now = performance.now();
      if (!wheelStepAllowed(lastWheel.current, now)) return;
      if (step(event, direction)) lastWheel.current = now;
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
