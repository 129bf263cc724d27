import { useEffect, useMemo, useState } from "react";
import { openLink } from "../shell/opener";
import { commands } from "../generated/commands";
import { log } from "../log";
import { PRODUCT_SITE } from "../site";
import { BugReportPreviewDialog } from "./feedback/BugReportPreviewDialog";
import { BugReportContents } from "./settings/BugReportContents";
import { copyLabels, createCrashCopy, crashReportText, type CaughtError, type CopyState } from "./crashReport";
import "./settings/settings.css";
import "./feedback/feedback.css";
import "./crashScreen.css";
import { feedbackText } from "../messages/feedbackText";

// What the window shows after drawing failed: a reload, a copy of the bug report with the error
// attached, and a look at exactly what that copy holds.

const FEEDBACK_PAGE = `${PRODUCT_SITE}/feedback/`;

export function CrashScreen({ error, componentStack }: { error: CaughtError; componentStack: string | null }) {
  const report = crashReportText(error, componentStack);
  const [copyState, setCopyState] = useState<CopyState>("idle");
  const [previewOpen, setPreviewOpen] = useState(false);
  const copy = useMemo(
    () =>
      createCrashCopy({
        copy: (extra) => commands.copyBugReportToClipboard(extra),
        log,
        onState: setCopyState,
        setTimer: (run, ms) => window.setTimeout(run, ms),
        clearTimer: (handle) => window.clearTimeout(handle as number),
      }),
    [],
  );
  useEffect(() => () => copy.dispose(), [copy]);

  const openFeedbackPage = () =>
    void openLink(FEEDBACK_PAGE, "the feedback page");

  return (
    <div className="crash-screen" role="alert" data-testid="crash-screen">
      <h1 className="crash-heading">{feedbackText.crashHeading}</h1>
      <p className="crash-text">
        {feedbackText.crashBefore}
        <button type="button" className="link-button crash-link" onClick={openFeedbackPage}>
          {feedbackText.reportPage}
        </button>
        {feedbackText.crashAfter}
      </p>
      <div className="crash-buttons">
        <button type="button" className="btn btn-default" onClick={() => location.reload()}>
          {feedbackText.reload}
        </button>
        <button
          type="button"
          className="btn btn-outline"
          disabled={copyState === "copying"}
          data-state={copyState}
          data-testid="crash-copy"
          onClick={() => void copy.press(report)}
        >
          {copyLabels[copyState]}
        </button>
      </div>
      <div className="crash-contents">
        <p className="crash-contents-title">{feedbackText.copiedContents}</p>
        <BugReportContents />
        <button type="button" className="btn btn-outline btn-sm" onClick={() => setPreviewOpen(true)}>
          {feedbackText.showSentData}
        </button>
      </div>
      <BugReportPreviewDialog open={previewOpen} onOpenChange={setPreviewOpen} extra={report} />
    </div>
  );
}
