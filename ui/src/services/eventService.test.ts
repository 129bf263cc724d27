import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { AppSnapshot, EngineProfileEntry, SessionSnapshot } from "../generated/commands";
import { createAppStore } from "../store/appStore";
import { appSnapshot, game, kifuEdit, profile, session } from "../store/testSnapshots";
import { createEventService, MAX_SESSION_FETCHES, SESSION_REFRESH_WINDOW_MS } from "./eventService";

type Result = { status: "ok"; data: unknown } | { status: "error"; error: unknown };
const ok = (data: unknown): Result => ({ status: "ok", data });
const refused = (error: unknown): Result => ({ status: "error", error });

// A session fetch the test answers when it likes, so answers can come in any order.
type Deferred = { resolve: (result: Result) => void };

function harness(first: AppSnapshot = appSnapshot()) {
  const store = createAppStore();
  const records: string[] = [];
  const toasts: string[] = [];
  const deferred: (() => void)[] = [];
  const sessionFetches: Deferred[] = [];
  const calls: string[] = [];
  let handler: ((event: { event: string; payload: { updates: string[] } }) => void) | undefined;
  const answer = (name: string, result: Result) => () => {
    calls.push(name);
    return Promise.resolve(result);
  };
  const fake = {
    getSnapshot: vi.fn(answer("getSnapshot", ok(first))),
    getSessionSnapshot: vi.fn(
      () =>
        new Promise<Result>((resolve) => {
          calls.push("getSessionSnapshot");
          sessionFetches.push({ resolve });
        }),
    ),
    getReviewProgressSnapshot: vi.fn(answer("getReviewProgressSnapshot", ok(null))),
    getBoardDesignSnapshot: vi.fn(answer("getBoardDesignSnapshot", ok({}))),
    getEngineProfilesSnapshot: vi.fn(answer("getEngineProfilesSnapshot", ok({ profiles: [] }))),
    getFileSnapshot: vi.fn(answer("getFileSnapshot", ok(first.file))),
    getExplorerSnapshot: vi.fn(answer("getExplorerSnapshot", ok(null))),
    getDisplaySettings: vi.fn(answer("getDisplaySettings", ok(first.display_settings))),
    getAdvancedSettings: vi.fn(answer("getAdvancedSettings", ok(first.advanced_settings))),
    restoreExplorerWorkingFolder: vi.fn(answer("restoreExplorerWorkingFolder", ok({ restored: false, failed_path: null }))),
    checkEngineProfileInfo: vi.fn(answer("checkEngineProfileInfo", ok(null))),
  };
  const service = createEventService({
    commands: fake as never,
    events: {
      stateUpdatedEvent: {
        listen: async (h) => {
          handler = h as typeof handler;
          return () => undefined;
        },
      },
    },
    store: () => store.getState(),
    log: {
      trace: (m) => records.push(`Trace ${m}`),
      debug: (m) => records.push(`Debug ${m}`),
      info: (m) => records.push(`Info ${m}`),
      warn: (m) => records.push(`Warn ${m}`),
      error: (m) => records.push(`Error ${m}`),
    },
    toasts: {
      explorer: { workingFolderRestoreFailed: (path: string) => toasts.push(`folder ${path}`) },
      engine: { profileLoadFailed: (name: string) => toasts.push(`profile ${name}`) },
    } as never,
    deferToast: (show) => deferred.push(show),
  });
  return {
    store,
    fake,
    records,
    toasts,
    calls,
    sessionFetches,
    service,
    flushDeferred: () => deferred.splice(0).forEach((show) => show()),
    emit: (...updates: string[]) => handler!({ event: "state-updated-event", payload: { updates } }),
    settle: () => vi.advanceTimersByTimeAsync(0),
  };
}

const sessionNamed = (name: string) =>
  ({ ...session(kifuEdit()), settings: { name } }) as unknown as SessionSnapshot;
const storedName = (h: ReturnType<typeof harness>) =>
  (h.store.getState().snapshot?.session.settings as unknown as { name?: string }).name;

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("start-up", () => {
  it("stores the first snapshot, starts the reads, subscribes, and skips a second start", async () => {
    const h = harness();
    await h.service.initEventService();
    expect(h.store.getState().isInitialized).toBe(true);
    expect(h.fake.restoreExplorerWorkingFolder).toHaveBeenCalledOnce();
    expect(h.records).toContain("Info [EventService] Initialized successfully");
    await h.service.initEventService();
    expect(h.records).toContain("Warn [EventService] Already initialized, skipping...");
    expect(h.fake.getSnapshot).toHaveBeenCalledOnce();
  });

  it("fails with the error when there is no first snapshot", async () => {
    const h = harness();
    h.fake.getSnapshot.mockResolvedValueOnce(refused("state is poisoned"));
    await expect(h.service.initEventService()).rejects.toThrow("Failed to get initial snapshot: state is poisoned");
    expect(h.records.at(-1)).toBe(
      "Error [EventService] Failed to initialize: Error: Failed to get initial snapshot: state is poisoned",
    );
    expect(h.store.getState().isInitialized).toBe(false);
  });

  it.each([
    [ok({ restored: false, failed_path: "/gone" }), ["folder /gone"], "Warn [EventService] Failed to restore working folder: /gone"],
    [ok({ restored: true, failed_path: null }), [], "Info [EventService] Restored working folder"],
    [refused({ Io: "denied" }), [], 'Error [EventService] Failed to restore working folder: {"Io":"denied"}'],
  ])("the working folder's answer %j", async (result, toasts, record) => {
    const h = harness();
    h.fake.restoreExplorerWorkingFolder.mockResolvedValueOnce(result);
    await h.service.initEventService();
    await h.settle();
    expect(h.records).toContain(record);
    expect(h.toasts).toEqual([]);
    h.flushDeferred();
    expect(h.toasts).toEqual(toasts);
  });

  it("an exception of the restore is logged, and start-up goes on", async () => {
    const h = harness();
    h.fake.restoreExplorerWorkingFolder.mockRejectedValueOnce(new Error("closed"));
    await h.service.initEventService();
    await h.settle();
    expect(h.records).toContain("Error [EventService] restoreExplorerWorkingFolder error: Error: closed");
  });
});

describe("the profile watch", () => {
  const failedAtStart = profile("p1", "Broken", "FailedToFetch");
  const checked = profile("p2", "Tavum Engine v1", "NotFetched");
  const pathless = profile("p3", "No path", "PathNotSet", null);
  const start = async (profiles: EngineProfileEntry[]) => {
    const h = harness(appSnapshot(kifuEdit(), profiles));
    await h.service.initEventService();
    return h;
  };
  const update = async (h: ReturnType<typeof harness>, profiles: EngineProfileEntry[]) => {
    h.fake.getEngineProfilesSnapshot.mockResolvedValueOnce(ok({ profiles }));
    h.emit("EngineProfiles");
    await h.settle();
  };

  it("a profile failed before start-up gives its toast after mount and is not checked", async () => {
    const h = await start([failedAtStart, pathless]);
    expect(h.toasts).toEqual([]);
    h.flushDeferred();
    expect(h.toasts).toEqual(["profile Broken"]);
    expect(h.fake.checkEngineProfileInfo.mock.calls).toEqual([["p3"]]);
    await update(h, [{ ...failedAtStart }, { ...pathless, info: "FailedToFetch" }]);
    expect(h.toasts).toEqual(["profile Broken"]);
  });

  it("a check that fails later gives exactly one toast, even after updates still showing it unread", async () => {
    const h = await start([checked]);
    await update(h, [{ ...checked, info: "NotFetched" }]);
    await update(h, [{ ...checked, info: "Fetching" }]);
    expect(h.toasts).toEqual([]);
    await update(h, [{ ...checked, info: "FailedToFetch" }]);
    await update(h, [{ ...checked, info: "FailedToFetch" }]);
    expect(h.toasts).toEqual(["profile Tavum Engine v1"]);
  });

  it("a fetched or removed profile leaves the watch without a toast", async () => {
    const other = profile("p4", "Other", "NotFetched");
    const h = await start([checked, other]);
    await update(h, [{ ...checked, info: { Fetched: { engine_name: "x", author: null, options: {} } } }]);
    await update(h, [{ ...checked, info: "FailedToFetch" }]);
    expect(h.toasts).toEqual([]);
  });

  it("an exception of a check drops the profile from the watch", async () => {
    const h = harness(appSnapshot(kifuEdit(), [checked]));
    h.fake.checkEngineProfileInfo.mockRejectedValueOnce(new Error("closed"));
    await h.service.initEventService();
    await h.settle();
    expect(h.records).toContain(
      "Warn [EventService] Failed to check engine profile 'Tavum Engine v1' (id=p2): Error: closed",
    );
    await update(h, [{ ...checked, info: "FailedToFetch" }]);
    expect(h.toasts).toEqual([]);
  });
});

describe("state updates", () => {
  it("fetches the kinds of one event one after another, in the event's order", async () => {
    const h = harness();
    await h.service.initEventService();
    h.calls.length = 0;
    h.emit("Session", "File");
    await h.settle();
    expect(h.calls).toEqual(["getSessionSnapshot"]);
    h.sessionFetches[0].resolve(ok(session(game())));
    await h.settle();
    expect(h.calls).toEqual(["getSessionSnapshot", "getFileSnapshot"]);
  });

  it("logs an unknown kind and still handles the known ones", async () => {
    const h = harness();
    await h.service.initEventService();
    h.emit("Weather", "File");
    await h.settle();
    expect(h.records).toContain("Warn [EventService] Unknown state update kind: Weather");
    expect(h.fake.getFileSnapshot).toHaveBeenCalledOnce();
  });

  it("a failed refetch leaves the slice as it was", async () => {
    const h = harness();
    await h.service.initEventService();
    const before = h.store.getState().snapshot!.file;
    h.fake.getFileSnapshot.mockResolvedValueOnce(refused("busy"));
    h.emit("File");
    await h.settle();
    expect(h.store.getState().snapshot!.file).toBe(before);
    expect(h.records).toContain("Error [EventService] Failed to get file snapshot: busy");
  });

  // Two updates close together: the first fetch's answer, the older state, comes last.
  it.each([
    ["Explorer", "getExplorerSnapshot", "explorer"],
    ["File", "getFileSnapshot", "file"],
    ["DisplaySettings", "getDisplaySettings", "display_settings"],
  ] as const)("overlapping %s fetches answered out of order: the newest wins", async (kind, command, slice) => {
    const h = harness();
    await h.service.initEventService();
    const answers: ((result: Result) => void)[] = [];
    h.fake[command].mockImplementation(() => new Promise<Result>((resolve) => answers.push(resolve)));
    h.emit(kind);
    h.emit(kind);
    await h.settle();
    expect(answers).toHaveLength(2);
    answers[1](ok({ state: "newer" }));
    await h.settle();
    answers[0](ok({ state: "older" }));
    await h.settle();
    expect(h.store.getState().snapshot![slice]).toEqual({ state: "newer" });
    h.emit(kind);
    await h.settle();
    answers[2](ok({ state: "later" }));
    await h.settle();
    expect(h.store.getState().snapshot![slice]).toEqual({ state: "later" });
  });

  it("review progress without a running review changes nothing", async () => {
    const h = harness();
    await h.service.initEventService();
    const before = h.store.getState().snapshot;
    h.emit("ReviewProgress");
    await h.settle();
    expect(h.store.getState().snapshot).toBe(before);
  });
});

describe("the session throttle", () => {
  const started = async () => {
    const h = harness();
    await h.service.initEventService();
    return h;
  };

  it("one change: one fetch at once and none after the window", async () => {
    const h = await started();
    h.emit("Session");
    await h.settle();
    h.sessionFetches[0].resolve(ok(sessionNamed("one")));
    await vi.advanceTimersByTimeAsync(SESSION_REFRESH_WINDOW_MS * 3);
    expect(h.fake.getSessionSnapshot).toHaveBeenCalledTimes(1);
    expect(storedName(h)).toBe("one");
  });

  it("a burst within the window costs one trailing fetch, at its end, and the last state is stored", async () => {
    const h = await started();
    h.emit("Session");
    await h.settle();
    h.sessionFetches[0].resolve(ok(sessionNamed("first")));
    await h.settle();
    for (let i = 0; i < 4; i++) h.emit("Session");
    await vi.advanceTimersByTimeAsync(SESSION_REFRESH_WINDOW_MS - 1);
    expect(h.fake.getSessionSnapshot).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(h.fake.getSessionSnapshot).toHaveBeenCalledTimes(2);
    h.sessionFetches[1].resolve(ok(sessionNamed("last")));
    await vi.advanceTimersByTimeAsync(SESSION_REFRESH_WINDOW_MS * 3);
    expect(h.fake.getSessionSnapshot).toHaveBeenCalledTimes(2);
    expect(storedName(h)).toBe("last");
  });

  it("overlapping fetches answered out of order: the newest wins", async () => {
    const h = await started();
    h.emit("Session");
    h.emit("Session");
    await h.settle();
    expect(h.fake.getSessionSnapshot).toHaveBeenCalledTimes(2);
    h.sessionFetches[1].resolve(ok(sessionNamed("newer")));
    await h.settle();
    h.sessionFetches[0].resolve(ok(sessionNamed("older")));
    await h.settle();
    expect(storedName(h)).toBe("newer");
  });

  it("updates while two fetches run start no third, and one trailing fetch brings the last state", async () => {
    const h = await started();
    for (let i = 0; i < 10; i++) h.emit("Session");
    await h.settle();
    expect(h.fake.getSessionSnapshot).toHaveBeenCalledTimes(MAX_SESSION_FETCHES);
    h.sessionFetches[0].resolve(ok(sessionNamed("a")));
    h.sessionFetches[1].resolve(ok(sessionNamed("b")));
    await vi.advanceTimersByTimeAsync(SESSION_REFRESH_WINDOW_MS);
    expect(h.fake.getSessionSnapshot).toHaveBeenCalledTimes(MAX_SESSION_FETCHES + 1);
    h.sessionFetches[2].resolve(ok(sessionNamed("last")));
    await vi.advanceTimersByTimeAsync(SESSION_REFRESH_WINDOW_MS * 3);
    expect(h.fake.getSessionSnapshot).toHaveBeenCalledTimes(MAX_SESSION_FETCHES + 1);
    expect(storedName(h)).toBe("last");
  });

  it("an update while two trailing fetches run is fetched once they end", async () => {
    const h = await started();
    // Two rounds of a fetch and a trailing one, the trailing ones left running.
    for (const round of [0, 2]) {
      h.emit("Session");
      await h.settle();
      h.sessionFetches[round].resolve(ok(sessionNamed(`direct ${round}`)));
      await h.settle();
      h.emit("Session");
      await vi.advanceTimersByTimeAsync(SESSION_REFRESH_WINDOW_MS);
    }
    expect(h.fake.getSessionSnapshot).toHaveBeenCalledTimes(4);
    h.emit("Session");
    await h.settle();
    h.sessionFetches[1].resolve(ok(sessionNamed("trailing 1")));
    h.sessionFetches[3].resolve(ok(sessionNamed("trailing 3")));
    await vi.advanceTimersByTimeAsync(SESSION_REFRESH_WINDOW_MS);
    expect(h.fake.getSessionSnapshot).toHaveBeenCalledTimes(5);
    h.sessionFetches[4].resolve(ok(sessionNamed("last")));
    await vi.advanceTimersByTimeAsync(SESSION_REFRESH_WINDOW_MS * 3);
    expect(storedName(h)).toBe("last");
  });

  it("a trailing fetch after an out-of-order pair still lands", async () => {
    const h = await started();
    h.emit("Session");
    h.emit("Session");
    await h.settle();
    h.sessionFetches[1].resolve(ok(sessionNamed("b")));
    h.sessionFetches[0].resolve(ok(sessionNamed("a")));
    await h.settle();
    h.emit("Session");
    await vi.advanceTimersByTimeAsync(SESSION_REFRESH_WINDOW_MS);
    expect(h.fake.getSessionSnapshot).toHaveBeenCalledTimes(3);
    h.sessionFetches[2].resolve(ok(sessionNamed("c")));
    await h.settle();
    expect(storedName(h)).toBe("c");
  });

  it("an error of the immediate fetch is logged, of the trailing one dropped", async () => {
    const h = await started();
    h.emit("Session");
    await h.settle();
    h.sessionFetches[0].resolve(refused("busy"));
    await h.settle();
    h.emit("Session");
    await vi.advanceTimersByTimeAsync(SESSION_REFRESH_WINDOW_MS);
    h.sessionFetches[1].resolve(refused("busy again"));
    await h.settle();
    const errors = h.records.filter((r) => r.startsWith("Error"));
    expect(errors).toEqual(["Error [EventService] Failed to get session snapshot: busy"]);
  });
});
