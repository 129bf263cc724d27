import { useEffect, useRef } from "react";
import { modalStore } from "../../store/modalStore";

// A dialog of this folder while it is shown: counted in `modalStore`, and closed by Escape when it
// is the topmost dialog (a preview opened above the feedback form takes its own Escape) and no
// input method is composing.
export function useModalFrame<T extends HTMLElement>(onEscape: () => void) {
  const box = useRef<T>(null);
  const latest = useRef(onEscape);
  latest.current = onEscape;
  useEffect(() => {
    modalStore.getState().incrementModal();
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || event.isComposing) return;
      const modals = document.querySelectorAll('[aria-modal="true"]');
      if (modals[modals.length - 1] !== box.current) return;
      event.preventDefault();
      latest.current();
    };
    window.addEventListener("keydown", onKey);
    return () => {
      window.removeEventListener("keydown", onKey);
      modalStore.getState().decrementModal();
    };
  }, []);
  return box;
}
