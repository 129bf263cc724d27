import type { ExplorerScanState } from "../../generated/commands";

// Whether a finished scan is the reload the user asked for, so that "一覧が更新されました" shows
// for that scan only. The backend marks the scan before it answers the reload, so the first
// explorer snapshot after the answer shows it running, unless it is already over: a scan too quick
// to be seen ends the request there, and a later, unrelated rescan never shows the notice.

export interface ReloadNotice {
  requested: boolean;
  answered: boolean;
  sawScanning: boolean;
}

export const idleReloadNotice: ReloadNotice = { requested: false, answered: false, sawScanning: false };

export type ReloadEvent =
  | { kind: "requested" }
  | { kind: "answered"; ok: boolean }
  // Every explorer snapshot that arrives, with its scan state.
  | { kind: "snapshot"; state: ExplorerScanState };

export function reloadNoticeStep(notice: ReloadNotice, event: ReloadEvent): { notice: ReloadNotice; show: boolean } {
  switch (event.kind) {
    case "requested":
      return { notice: { requested: true, answered: false, sawScanning: false }, show: false };
    case "answered":
      if (!notice.requested) return { notice, show: false };
      return { notice: event.ok ? { ...notice, answered: true } : idleReloadNotice, show: false };
    case "snapshot":
      if (!notice.requested) return { notice, show: false };
      if (event.state === "Scanning") return { notice: { ...notice, sawScanning: true }, show: false };
      if (notice.sawScanning) return { notice: idleReloadNotice, show: true };
      return { notice: notice.answered ? idleReloadNotice : notice, show: false };
  }
}
