import { type ReactNode, useId } from "react";
import { Modal } from "./Modal";
import { commonText } from "../../messages/commonText";

// A question or a short dialog in the modal frame: a title, what it says, and its buttons.
// Escape closes it; a click outside does not (a confirmation is answered, not dismissed).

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
  rank?: number;
}

export function Dialog({ open, title, onClose, children, footer, testId, role = "alertdialog", className, rank }: DialogProps) {
  const titleId = useId();
  if (!open) return null;
  return (
    <Modal
      onEscape={onClose}
      role={role}
      rank={rank}
      labelledBy={titleId}
      testId={testId}
      className={className ? `dialog-content ${className}` : "dialog-content"}
    >
      <DialogHeader titleId={titleId} title={title}>
        {children}
      </DialogHeader>
      <div className="dialog-footer">{footer}</div>
    </Modal>
  );
}

// The title at the head of a dialog, with what it says below it; for the dialogs that draw the rest
// of the frame themselves (a dialog of its own layout names its header's class).
export function DialogHeader(props: { titleId: string; title: ReactNode; className?: string; children?: ReactNode }) {
  return (
    <div className={props.className ?? "dialog-header"}>
      <h2 id={props.titleId} className="dialog-title">
        {props.title}
      </h2>
      {props.children}
    </div>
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

// The standard two-button confirmation. A destructive one starts on キャンセル, so an Enter pressed
// without reading never deletes.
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
          <DialogButton onClick={props.onCancel} autoFocus={props.destructive}>
            {commonText.cancel}
          </DialogButton>
          <DialogButton onClick={props.onConfirm} variant={props.destructive ? "destructive" : "filled"} autoFocus={!props.destructive}>
            {props.confirmLabel}
          </DialogButton>
        </>
      }
    >
      <div className="dialog-description">{props.description}</div>
    </Dialog>
  );
}
