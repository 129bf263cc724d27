import { type ReactNode, useId, useLayoutEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { useStore } from "zustand";
import { frontModal, modalStore } from "../../store/modalStore";

// The one frame of every modal dialog. It draws on the page itself (never inside a panel or the
// title bar, whose stacking would put it behind the board), in one layer above everything but the
// toasts, over the area below the title bar so the window can still be moved. While open it counts
// in `modalStore`; the dialog in front takes Escape (never while an input method is composing) and
// keeps the focus: Tab cycles inside it, and focus that lands elsewhere comes back. When it closes
// the focus returns to where it was.

export interface ModalProps {
  // Called by Escape; without it Escape does nothing (a dialog busy sending).
  onEscape?: () => void;
  // Called by a press on the dimmed area; confirmations leave it out.
  onOverlayClick?: () => void;
  role?: "dialog" | "alertdialog";
  // Stays in front of dialogs of a lower rank even when they open after it.
  rank?: number;
  labelledBy?: string;
  describedBy?: string;
  className?: string;
  overlayClassName?: string;
  testId?: string;
  data?: Record<`data-${string}`, string>;
  children: ReactNode;
}

const FOCUSABLE = [
  "button:not([disabled])",
  "a[href]",
  "input:not([disabled]):not([type=hidden])",
  "select:not([disabled])",
  "textarea:not([disabled])",
  "[tabindex]:not([tabindex='-1'])",
].join(",");

export function focusableIn(box: HTMLElement): HTMLElement[] {
  return [...box.querySelectorAll<HTMLElement>(FOCUSABLE)].filter((element) => !element.closest("[hidden], [inert]"));
}

// Where focus goes when a dialog opens: what asked for it (autoFocus), else the first control.
function focusInside(box: HTMLElement) {
  if (box.contains(document.activeElement)) return;
  const target = box.querySelector<HTMLElement>("[autofocus], [data-autofocus]") ?? focusableIn(box)[0] ?? box;
  target.focus();
}

// Toasts stay above the dialogs and their buttons may take the focus.
const keepsOwnFocus = (element: Element) => !!element.closest(".toaster");

// Base of the layer stack: above the panels, their dividers, menus and tooltips; below the toasts.
const LAYER_BASE = 70;

export function Modal(props: ModalProps) {
  const id = useId();
  const box = useRef<HTMLDivElement>(null);
  const latest = useRef(props);
  latest.current = props;
  const depth = useStore(modalStore, (s) => s.layers.findIndex((layer) => layer.id === id));
  // Read while drawing: a button inside asking for focus takes it before any effect runs.
  const [before] = useState(() => document.activeElement as HTMLElement | null);

  // Before paint, so the first frame already has its place and focus.
  useLayoutEffect(() => {
    modalStore.getState().enterModal(id, latest.current.rank);
    if (box.current) focusInside(box.current);
    const inFront = () => frontModal(modalStore.getState()) === id;
    // Keys from inside reach `answerKey` through the layer; this takes the ones pressed while the
    // focus is nowhere (the page itself).
    const onKey = (event: KeyboardEvent) => {
      if (inFront() && box.current && !box.current.contains(event.target as Node | null)) answerKey(box.current, event, latest.current.onEscape);
    };
    // Focus that lands outside every dialog comes back; a dialog opening in front takes its focus
    // before it counts as the one in front, so focus inside any dialog is left alone.
    const onFocusIn = (event: FocusEvent) => {
      const target = event.target as Element | null;
      if (!inFront() || !box.current || !target || target.closest?.(".modal-layer") || keepsOwnFocus(target)) return;
      focusInside(box.current);
    };
    window.addEventListener("keydown", onKey);
    document.addEventListener("focusin", onFocusIn);
    return () => {
      window.removeEventListener("keydown", onKey);
      document.removeEventListener("focusin", onFocusIn);
      const hadFocus = !!box.current?.contains(document.activeElement) || document.activeElement === document.body;
      modalStore.getState().leaveModal(id);
      if (hadFocus && before?.isConnected && before !== document.body) before.focus();
    };
  }, [id, before]);

  return createPortal(
    // React passes events up its own tree, not the page's: presses and keys inside stop here, so
    // the title bar does not drag the window and a list does not take the dialog's arrow keys. A
    // field that takes Escape for itself (dropping its draft) stops it before it gets here.
    <div
      className="modal-layer"
      style={{ zIndex: LAYER_BASE + Math.max(0, depth) }}
      onPointerDown={(event) => event.stopPropagation()}
      onKeyDown={(event) => {
        event.stopPropagation();
        if (box.current && frontModal(modalStore.getState()) === id) answerKey(box.current, event.nativeEvent, latest.current.onEscape);
      }}
    >
      <div className={props.overlayClassName ? `dialog-overlay ${props.overlayClassName}` : "dialog-overlay"} onClick={props.onOverlayClick} />
      <div className="modal-frame">
        <div
          ref={box}
          className={props.className}
          role={props.role ?? "dialog"}
          aria-modal="true"
          aria-labelledby={props.labelledBy}
          aria-describedby={props.describedBy}
          data-testid={props.testId}
          tabIndex={-1}
          {...props.data}
        >
          {props.children}
        </div>
      </div>
    </div>,
    document.body,
  );
}

function answerKey(box: HTMLElement, event: KeyboardEvent, onEscape: (() => void) | undefined) {
  if (event.isComposing || event.defaultPrevented) return;
  if (event.key === "Escape") {
    event.preventDefault();
    onEscape?.();
  } else if (event.key === "Tab") {
    cycleFocus(box, event);
  }
}

function cycleFocus(box: HTMLElement, event: KeyboardEvent) {
  const controls = focusableIn(box);
  if (controls.length === 0) {
    event.preventDefault();
    box.focus();
    return;
  }
  const first = controls[0]!;
  const last = controls[controls.length - 1]!;
  const active = document.activeElement;
  const outside = !box.contains(active) || active === box;
  if (event.shiftKey && (outside || active === first)) {
    event.preventDefault();
    last.focus();
  } else if (!event.shiftKey && (outside || active === last)) {
    event.preventDefault();
    first.focus();
  }
}
