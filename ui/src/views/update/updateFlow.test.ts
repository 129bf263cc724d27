import { describe, expect, it, vi } from "vitest";
import { createUpdaterStore, type UpdaterPhase } from "../../store/updaterStore";
import { createToastCatalog } from "../../toast/catalog";
import type { DownloadEvent } from "../../shell/updater";
import { downloadAndInstallUpdate, downloadPercent, pressUpdateButton } from "./updateFlow";

const info = { version: "1.1.0", currentVersion: "1.0.0", notes: null };

// A download that plays `events` and then ends as `outcome` says; the store's phase and progress
// are noted after each event.
function setup(events: DownloadEvent[], outcome: "installed" | { refused: string } = "installed", phase: UpdaterPhase = "available") {
  const store = createUpdaterStore();
  store.setState({ phase, info: phase === "idle" ? null : info, dialogOpen: true });
  const toasts: string[] = [];
  const records: string[] = [];
  const seen: string[] = [];
  const record = (level: string) => (message: string) => void records.push(`${level} ${message}`);
  const restart = vi.fn(() => Promise.resolve());
  const downloadAndInstall = vi.fn(async (onEvent: (event: DownloadEvent) => void) => {
    for (const event of events) {
      onEvent(event);
      const { phase: now, progress } = store.getState();
      seen.push(`${now} ${progress}`);
    }
    // The shell's refusal arrives as the text it sent.
    if (outcome !== "installed") throw outcome.refused;
  });
  const deps = {
    downloadAndInstall,
    restart,
    store: () => store.getState(),
    toasts: createToastCatalog((_kind, title) => void toasts.push(title)),
    log: { trace: record("trace"), debug: record("debug"), info: record("info"), warn: record("warn"), error: record("error") },
  };
  return { store, toasts, records, seen, restart, downloadAndInstall, deps };
}

const started = (contentLength?: number | null): DownloadEvent => ({ event: "Started", data: { contentLength } });
const chunk = (chunkLength: number): DownloadEvent => ({ event: "Progress", data: { chunkLength } });
const finished: DownloadEvent = { event: "Finished" };

describe("downloadPercent", () => {
  it.each<[number, number | null, number | null]>([
    [0, 1000, 0],
    [333, 1000, 33],
    [335, 1000, 34],
    [1000, 1000, 100],
    [1500, 1000, 100],
    [500, null, null],
    [500, 0, null],
  ])("%s of %s", (received, total, percent) => expect(downloadPercent(received, total)).toBe(percent));
});

describe("downloadAndInstallUpdate", () => {
  it.each<[string, DownloadEvent[], string[]]>([
    [
      "with a content length",
      [started(1000), chunk(250), chunk(500), chunk(250), finished],
      ["downloading null", "downloading 25", "downloading 75", "downloading 100", "installing 100"],
    ],
    [
      "without a content length the bar stays empty until the installation",
      [started(null), chunk(250), chunk(750), finished],
      ["downloading null", "downloading null", "downloading null", "installing 100"],
    ],
    ["with a content length of 0", [started(0), chunk(10), finished], ["downloading null", "downloading null", "installing 100"]],
  ])("%s", async (_, events, seen) => {
    const run = setup(events);
    await downloadAndInstallUpdate(run.deps);
    expect(run.seen).toEqual(seen);
    expect(run.restart).toHaveBeenCalledTimes(1);
    expect(run.records).toEqual(["info [updater] download and install finished, relaunching"]);
    expect(run.toasts).toEqual([]);
  });

  it("a failure keeps the update available, with a toast and an error record", async () => {
    const run = setup([started(100), chunk(40)], { refused: "the package signature does not match" });
    await downloadAndInstallUpdate(run.deps);
    expect(run.store.getState()).toMatchObject({ phase: "available", progress: null, info });
    expect(run.toasts).toEqual(["アップデートのダウンロードに失敗しました"]);
    expect(run.records).toEqual(["error [updater] download/install failed: the package signature does not match"]);
    expect(run.restart).not.toHaveBeenCalled();
  });

  it.each<UpdaterPhase>(["idle", "checking", "downloading", "installing"])("does nothing while %s", async (phase) => {
    const run = setup([finished], "installed", phase);
    await downloadAndInstallUpdate(run.deps);
    expect(run.downloadAndInstall).not.toHaveBeenCalled();
    expect(run.store.getState().phase).toBe(phase);
  });
});

describe("the update button", () => {
  it.each<[string, boolean, boolean, boolean, boolean]>([
    // name, armed before, unsaved changes, starts, armed after
    ["no changes: the first press starts", false, false, true, false],
    ["changes: the first press only arms", false, true, false, true],
    ["changes, armed: the second press starts", true, true, true, true],
  ])("%s", (_, armed, changed, start, armedAfter) => {
    expect(pressUpdateButton(armed, changed)).toEqual({ start, armed: armedAfter });
  });
});
