import type { CommandResult } from "../generated/commands";
import { errorText, type Logger } from "../log";
import { feedbackText } from "../messages/feedbackText";

// The crash screen's text and its copy button: what a caught drawing failure adds to the bug
// report, and a copy that runs one request at a time and shows its outcome for 2.5 s.

export const COPY_RESET_MS = 2_500;

export type CopyState = "idle" | "copying" | "copied" | "failed";

export const copyLabels: Record<CopyState, string> = {
  idle: feedbackText.copyReport,
  copying: feedbackText.copying,
  copied: feedbackText.copied,
  failed: feedbackText.copyFailed,
};

export interface CaughtError {
  message: string;
  stack?: string | null;
}

// What a thrown value says about itself, whatever was thrown.
export function caughtError(thrown: unknown): CaughtError {
  if (thrown instanceof Error) return { message: thrown.message, stack: thrown.stack ?? null };
  return { message: errorText(thrown), stack: null };
}

export function crashReportText(error: CaughtError, componentStack: string | null | undefined): string {
  return [
    `message: ${error.message}`,
    `stack:\n${error.stack || feedbackText.nothing}`,
    `componentStack:\n${componentStack || feedbackText.nothing}`,
  ].join("\n");
}

export function caughtLogText(error: CaughtError, componentStack: string | null | undefined): string {
  return `ErrorBoundary caught: ${error.message}\n${error.stack ?? ""}\ncomponentStack:${componentStack ?? ""}`;
}

export interface CrashCopyDeps {
  copy(extra: string): Promise<CommandResult<null, unknown>>;
  log: Pick<Logger, "error">;
  onState(state: CopyState): void;
  setTimer(run: () => void, ms: number): unknown;
  clearTimer(handle: unknown): void;
}

export interface CrashCopy {
  // Copies the bug report with `report` attached, unless a copy is still under way.
  press(report: string): Promise<void>;
  // Cancels a pending return to "idle" (the screen is going away).
  dispose(): void;
}

export function createCrashCopy(deps: CrashCopyDeps): CrashCopy {
  let state: CopyState = "idle";
  let timer: unknown;
  let disposed = false;
  const set = (next: CopyState) => {
    state = next;
    if (!disposed) deps.onState(next);
  };
  const cancelReset = () => {
    if (timer !== undefined) deps.clearTimer(timer);
    timer = undefined;
  };
  return {
    async press(report) {
      if (state === "copying") return;
      cancelReset();
      set("copying");
      try {
        const result = await deps.copy(report);
        if (result.status === "ok") {
          set("copied");
        } else {
          deps.log.error(`Failed to copy bug report: ${JSON.stringify(result.error)}`);
          set("failed");
        }
      } catch (error) {
        deps.log.error(`Failed to copy bug report: ${errorText(error)}`);
        set("failed");
      }
      cancelReset();
      if (disposed) return;
      timer = deps.setTimer(() => {
        timer = undefined;
        set("idle");
      }, COPY_RESET_MS);
    },
    dispose() {
      disposed = true;
      cancelReset();
    },
  };
}
