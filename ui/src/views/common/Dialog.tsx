import { type ReactNode, useEffect, useId } from "react";
import { modalStore } from "../../store/modalStore";

// A modal dialog below the title bar: it counts itself in `modalStore` while open and closes on
// Escape (never while an input method is composing). Confirmations do not close on a click outside.

export interface DialogProps {
  open: boolean;
  title: string;
  onClose(): void;
  children?: ReactNode;
  footer: ReactNode;
  testId?: string;
  role?: "dialog" | "alertdialog";
  // Added to "dialog-content", for a dialog of its own width.
  className?: string;
}

export function Dialog({ open, title, onClose, children, footer, testId, role = "alertdialog", className }: DialogProps) {
  const titleId = useId();
  useEffect(() => {
    if (!open) return;
    modalStore.getState().incrementModal();
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || event.isComposing) return;
      event.preventDefault();
      onClose();
    };
    window.addEventListener("keydown", onKey);
    return () => {
      window.removeEventListener("keydown", onKey);
      modalStore.getState().decrementModal();
    };
  }, [open, onClose]);
  if (!open) return null;
  return (
    <>
      <div className="dialog-overlay" />
      <div className={className ? `dialog-content ${className}` : "dialog-content"} role={role} aria-modal="true" aria-labelledby={titleId} data-testid={testId}>
        <div className="dialog-header">
          <h2 id={titleId} className="dialog-title">{title}</h2>
          {children}
        </div>
        <div className="dialog-footer">{footer}</div>
      </div>
    </>
  );
}

const buttonClass = { outline: "btn-outline", filled: "btn-default", destructive: "btn-destructive" } as const;

export function DialogButton(props: {
  onClick(): void;
  children: ReactNode;
  variant?: "outline" | "filled" | "destructive";
  disabled?: boolean;
  autoFocus?: boolean;
}) {
  return (
    <button
      type="button"
      className={`btn ${buttonClass[props.variant ?? "outline"]}`}
      onClick={props.onClick}
      disabled={props.disabled}
      autoFocus={props.autoFocus}
    >
      {props.children}
    </button>
  );
}

// The standard two-button confirmation.
export function ConfirmDialog(props: {
  open: boolean;
  title: string;
  description: ReactNode;
  confirmLabel: string;
  onConfirm(): void;
  onCancel(): void;
  destructive?: boolean;
  testId?: string;
}) {
  return (
    <Dialog
      open={props.open}
      title={props.title}
      onClose={props.onCancel}
      testId={props.testId}
      footer={
        <>
          <DialogButton onClick={props.onCancel}>キャンセル</DialogButton>
          <DialogButton onClick={props.onConfirm} variant={props.destructive ? "destructive" : "filled"} autoFocus>
            {props.confirmLabel}
          </DialogButton>
        </>
      }
    >
      <div className="dialog-description">{props.description}</div>
    </Dialog>
  );
}
