import { invoke, listen } from "../bridge";

// The desktop shell's updater and the restart after an installation. The browser shell has no
// updater by design (the program there is updated the way it was installed) and answers every
// updater call with the refusal below.

// The browser shell's answer to every updater call.
export const UNAVAILABLE_IN_BROWSER = "not available in the browser shell";

export interface FoundUpdate {
  version: string;
  currentVersion: string;
  body?: string | null;
}

// The download's progress, as the updater tells it while it downloads.
export type DownloadEvent =
  | { event: "Started"; data: { contentLength?: number | null } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished"; data?: unknown };

export const updaterDownloadEvent = "updater-download-event";

export const updaterShell = {
  // The update the endpoint offers, or null when the program is up to date.
  check: () => invoke<FoundUpdate | null>("plugin:updater|check", {}),
  // Downloads and installs the update the last check found; its progress goes to `onEvent`.
  async downloadAndInstall(onEvent: (event: DownloadEvent) => void): Promise<void> {
    const stop = listen<DownloadEvent>(updaterDownloadEvent, onEvent);
    try {
      await invoke("plugin:updater|download_and_install", {});
    } finally {
      stop();
    }
  },
  restart: async (): Promise<void> => void (await invoke("plugin:process|restart", {})),
};
