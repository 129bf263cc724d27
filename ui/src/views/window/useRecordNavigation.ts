import { useEffect, useRef } from "react";
import { commands } from "../../generated/commands";
import { appStore } from "../../store/appStore";
import { isOverlayOpen } from "../../store/modalStore";
import { selectMoveList } from "../../store/selectors";
import {
  effectiveIndex,
  keyDirection,
  type OptimisticIndex,
  stepTarget,
  wheelDirection,
  wheelStepAllowed,
} from "./recordNavigation";

// Arrow keys and the wheel step through the record anywhere in the window.

function isTextTarget(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target.isContentEditable || target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement;
}

// `beforeStep` clears the board's recent-move mark, so that stepping never sounds like a move.
export function useRecordNavigation(beforeStep: () => void = () => undefined): void {
  const clearMark = useRef(beforeStep);
  clearMark.current = beforeStep;
  const optimistic = useRef<OptimisticIndex | null>(null);
  const lastWheel = useRef<number | null>(null);
  useEffect(() => {
    const dropWhenCaughtUp = appStore.subscribe((state) => {
      const current = selectMoveList(state)?.current_index;
      if (optimistic.current && current === optimistic.current.index) optimistic.current = null;
    });
    const step = (event: Event, direction: 1 | -1): boolean => {
      const list = selectMoveList(appStore.getState());
      if (!list) return false;
      const now = performance.now();
      const from = effectiveIndex(optimistic.current, list.current_index, list.items.length, now);
      const target = stepTarget(from, direction, list.items.length);
      if (target === null) return false;
      event.preventDefault();
      clearMark.current();
      optimistic.current = { index: target, at: now };
      void commands.navigate(list.items[target].node_id, "Natural");
      return true;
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
