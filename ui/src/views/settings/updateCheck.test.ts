import { describe, expect, it, vi } from "vitest";
import { createUpdaterStore, type UpdaterPhase } from "../../store/updaterStore";
import { createToastCatalog } from "../../toast/catalog";
import { checkForUpdate } from "./updateCheck";

function setup(check: () => Promise<unknown>, phase: UpdaterPhase = "idle") {
  const store = createUpdaterStore();
  store.setState({ phase });
  const toasts: string[] = [];
  const records: string[] = [];
  const record = (level: string) => (message: string) => void records.push(`${level} ${message}`);
  const deps = {
    check: check as never,
    store: () => store.getState(),
    toasts: createToastCatalog((_kind, title) => void toasts.push(title)),
    log: { trace: record("trace"), debug: record("debug"), info: record("info"), warn: record("warn"), error: record("error") },
  };
  return { store, toasts, records, deps };
}

describe("checkForUpdate", () => {
  it.each<[string, () => Promise<unknown>, boolean, string[], UpdaterPhase, boolean]>([
    ["no update, asked", () => Promise.resolve(null), false, ["最新のバージョンです"], "idle", false],
    ["no update, at start", () => Promise.resolve(null), true, [], "idle", false],
    ["a failed check, asked", () => Promise.reject("Command plugin:updater|check not found"), false, ["アップデートの確認に失敗しました"], "idle", false],
    ["a failed check, at start", () => Promise.reject(new Error("offline")), true, [], "idle", false],
    ["the browser shell, asked", () => Promise.reject("not available in the browser shell"), false, ["ブラウザ版では利用できません"], "idle", false],
    ["the browser shell, at start", () => Promise.reject("not available in the browser shell"), true, [], "idle", false],
    ["an update, asked", () => Promise.resolve({ version: "1.1.0", currentVersion: "1.0.0" }), false, [], "available", true],
    ["an update, at start", () => Promise.resolve({ version: "1.1.0", currentVersion: "1.0.0" }), true, [], "available", false],
  ])("%s", async (_, check, silent, toasts, phase, dialogOpen) => {
    const run = setup(check);
    await checkForUpdate({ silent }, run.deps);
    expect(run.toasts).toEqual(toasts);
    expect(run.store.getState().phase).toBe(phase);
    expect(run.store.getState().dialogOpen).toBe(dialogOpen);
  });

  it("names the failure in a warning", async () => {
    const run = setup(() => Promise.reject("Command plugin:updater|check not found"));
    await checkForUpdate({ silent: false }, run.deps);
    expect(run.records).toEqual(["warn [updater] check failed: Command plugin:updater|check not found"]);
  });

  it("writes no warning where the browser shell has no updater", async () => {
    const run = setup(() => Promise.reject("not available in the browser shell"));
    await checkForUpdate({ silent: true }, run.deps);
    expect(run.records).toEqual(["debug [updater] not available in the browser shell"]);
  });

  it("keeps the notes of a found update", async () => {
    const run = setup(() => Promise.resolve({ version: "1.1.0", currentVersion: "1.0.0", body: "fixes" }));
    await checkForUpdate({ silent: false }, run.deps);
    expect(run.store.getState().info).toEqual({ version: "1.1.0", currentVersion: "1.0.0", notes: "fixes" });
    expect(run.records).toEqual(["info [updater] update available: 1.0.0 -> 1.1.0"]);
  });

  it.each<UpdaterPhase>(["checking", "downloading", "installing"])("does nothing while %s", async (phase) => {
    const check = vi.fn(() => Promise.resolve(null));
    const run = setup(check, phase);
    await checkForUpdate({ silent: false }, run.deps);
    expect(check).not.toHaveBeenCalled();
    expect(run.store.getState().phase).toBe(phase);
  });
});
