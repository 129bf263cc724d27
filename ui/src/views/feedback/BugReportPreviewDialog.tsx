import { useEffect, useId, useMemo, useState } from "react";
import { commands } from "../../generated/commands";
import { log } from "../../log";
import { createReportPreview, type PreviewState } from "./reportPreview";
import { DialogHeader } from "../common/Dialog";
import { Modal } from "../common/Modal";
import { CloseIcon, LoaderIcon } from "./FeedbackIcons";
import "./feedback.css";
import { feedbackText } from "../../messages/feedbackText";
import { commonText } from "../../messages/commonText";

// The whole bug-report text as it would leave the machine, unedited: asked for each time the view
// opens (and again when `extra` changes while it is open).

export interface BugReportPreviewDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  // Crash information added to the report, as the crash screen's copy adds it.
  extra?: string;
}

export function BugReportPreviewDialog({ open, onOpenChange, extra }: BugReportPreviewDialogProps) {
  if (!open) return null;
  return <PreviewFrame onClose={() => onOpenChange(false)} extra={extra ?? null} />;
}

function PreviewFrame({ onClose, extra }: { onClose(): void; extra: string | null }) {
  const titleId = useId();
  const descriptionId = useId();
  const [state, setState] = useState<PreviewState>({ status: "loading" });
  const preview = useMemo(() => createReportPreview({ getBugReport: (value) => commands.getBugReport(value), log, onState: setState }), []);
  useEffect(() => {
    preview.load(extra);
    return () => preview.cancel();
  }, [preview, extra]);

  return (
    <Modal
      onEscape={onClose}
      onOverlayClick={onClose}
      overlayClassName="feedback-preview-overlay"
      labelledBy={titleId}
      describedBy={descriptionId}
      className="dialog-content feedback-preview"
      testId="bug-report-preview"
    >
      <DialogHeader titleId={titleId} title={feedbackText.sentData}>
        <p id={descriptionId} className="dialog-description">
          {feedbackText.sentDataDescription}
        </p>
      </DialogHeader>
      {state.status === "loading" && (
        <div className="feedback-preview-loading">
          <LoaderIcon size={16} />
          <span>{feedbackText.generating}</span>
        </div>
      )}
      {state.status === "ready" && (
        <pre className="feedback-preview-text" data-testid="bug-report-text">
          {state.text}
        </pre>
      )}
      {state.status === "error" && (
        <p className="feedback-preview-error" role="alert">
          {feedbackText.generateFailed}
        </p>
      )}
      <button type="button" className="dialog-close" aria-label={commonText.close} onClick={onClose}>
        <CloseIcon size={16} />
      </button>
    </Modal>
  );
}
