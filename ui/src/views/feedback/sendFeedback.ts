import type { CommandResult, FeedbackInput } from "../../generated/commands";
import { errorDescription } from "../../messages/errorText";
import { errorText, type Logger } from "../../log";
import type { ToastCatalog } from "../../toast/catalog";

// One press of "送信" once the form is valid: the command's answer turned into the toast the user
// sees. Nothing is retried; on any failure the form stays as it is for another try.

export interface SendFeedbackDeps {
  submit(input: FeedbackInput): Promise<CommandResult<null, unknown>>;
  toasts: Pick<ToastCatalog, "feedback">;
  log: Pick<Logger, "error">;
}

const hasKey = (error: unknown, key: string) =>
  error !== null && typeof error === "object" && !Array.isArray(error) && key in error;

// True when the report was accepted (the dialog then closes).
export async function sendFeedback(input: FeedbackInput, deps: SendFeedbackDeps): Promise<boolean> {
  try {
    const result = await deps.submit(input);
    if (result.status === "ok") {
      deps.toasts.feedback.sent();
      return true;
    }
    if (hasKey(result.error, "FeedbackDisabled")) {
      deps.toasts.feedback.disabled();
    } else if (hasKey(result.error, "Network")) {
      deps.toasts.feedback.networkFailed(errorDescription(result.error));
    } else {
      deps.log.error(`Failed to submit feedback: ${JSON.stringify(result.error)}`);
      deps.toasts.feedback.sendFailed();
    }
  } catch (error) {
    deps.log.error(`Failed to submit feedback: ${errorText(error)}`);
    deps.toasts.feedback.sendFailed();
  }
  return false;
}
