import type { CommandResult } from "../../generated/commands";
import { errorText, type Logger } from "../../log";

// The bug-report preview's loading: each request supersedes the one before, and an answer that
// comes after a newer request or after the view closed is dropped, so the view only ever shows the
// report for what it was last asked.

export type PreviewState = { status: "loading" } | { status: "ready"; text: string } | { status: "error" };

export interface ReportPreviewDeps {
  getBugReport(extra: string | null): Promise<CommandResult<string, unknown>>;
  log: Pick<Logger, "error">;
  onState(state: PreviewState): void;
}

export interface ReportPreview {
  // Asks again for the report, with `extra` as crash information (none: null).
  load(extra: string | null): void;
  // Drops whatever answer is still to come.
  cancel(): void;
}

export function createReportPreview(deps: ReportPreviewDeps): ReportPreview {
  let current = 0;
  return {
    load(extra) {
      const request = ++current;
      const settle = (state: PreviewState) => {
        if (request === current) deps.onState(state);
      };
      deps.onState({ status: "loading" });
      deps.getBugReport(extra).then(
        (result) => {
          if (request !== current) return;
          if (result.status === "ok") return settle({ status: "ready", text: result.data });
          deps.log.error(`Failed to get bug report for preview: ${JSON.stringify(result.error)}`);
          settle({ status: "error" });
        },
        (error: unknown) => {
          if (request !== current) return;
          deps.log.error(`Failed to get bug report for preview: ${errorText(error)}`);
          settle({ status: "error" });
        },
      );
    },
    cancel() {
      current++;
    },
  };
}
