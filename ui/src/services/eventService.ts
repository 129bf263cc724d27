import type {
  AppSnapshot,
  CommandResult,
  BackendEvent,
  EngineProfilesSnapshot,
  StateUpdatedEvent,
  commands as generatedCommands,
} from "../generated/commands";
import { errorText, type Logger } from "../log";
import type { AppStoreActions } from "../store/appStore";
import type { ToastCatalog } from "../toast/catalog";

// The interface's spine: the first snapshot, the start-up reads, and the refetch of every part the
// backend announces as changed.

type Commands = Pick<
  typeof generatedCommands,
  | "getSnapshot"
  | "getSessionSnapshot"
  | "getReviewProgressSnapshot"
  | "getBoardDesignSnapshot"
  | "getEngineProfilesSnapshot"
  | "getFileSnapshot"
  | "getExplorerSnapshot"
  | "getDisplaySettings"
  | "getAdvancedSettings"
  | "restoreExplorerWorkingFolder"
  | "checkEngineProfileInfo"
>;

export interface EventServiceDeps {
  commands: Commands;
  events: {
    stateUpdatedEvent: { listen(handler: (event: BackendEvent<StateUpdatedEvent>) => void): Promise<() => void> };
  };
  store: () => AppStoreActions;
  log: Logger;
  toasts: Pick<ToastCatalog, "explorer" | "engine">;
  deferToast: (show: () => void) => void;
  setTimer?: (run: () => void, ms: number) => unknown;
}

// One frame: a held key shows every position the backend reaches, while the updates of one frame
// (a burst of engine reports) cost one fetch.
export const SESSION_REFRESH_WINDOW_MS = 16;
export const MAX_SESSION_FETCHES = 2;

// Fetches of one snapshot numbered as they start: `start()` answers whether its answer, come now,
// is still the newest, which holds only when no fetch that started later has been applied.
interface FetchOrder {
  start(): () => boolean;
}

function fetchOrder(): FetchOrder {
  let started = 0;
  let newestApplied = 0;
  return {
    start() {
      const number = ++started;
      return () => {
        if (number <= newestApplied) return false;
        newestApplied = number;
        return true;
      };
    },
  };
}

export function createEventService(deps: EventServiceDeps) {
  const { commands, log, toasts } = deps;
  const setTimer = deps.setTimer ?? ((run, ms) => setTimeout(run, ms));
  let initialized = false;
  const pendingProfileChecks = new Set<string>();

  const sessionOrder = fetchOrder();
  const partOrders = new Map<string, FetchOrder>();
  let openWindows = 0;
  let sessionPending = false;
  let sessionFetchesRunning = 0;

  async function fetchSession(reportErrors: boolean): Promise<void> {
    const newest = sessionOrder.start();
    sessionFetchesRunning++;
    const result = await commands.getSessionSnapshot().finally(() => sessionFetchesRunning--);
    if (result.status === "ok") {
      if (newest()) deps.store().updateSession(result.data);
    } else if (reportErrors) {
      log.error(`[EventService] Failed to get session snapshot: ${errorText(result.error)}`);
    }
  }

  // One fetch at once, then a window of a frame; updates within it cost one trailing fetch at its end.
  // Updates that come faster than a large snapshot is read (a held key) start no more than
  // MAX_SESSION_FETCHES at once: the shell closes a socket whose answers pile up unread.
  async function onSessionUpdate(): Promise<void> {
    sessionPending = true;
    if (openWindows > 0 || sessionFetchesRunning >= MAX_SESSION_FETCHES) return;
    sessionPending = false;
    try {
      await fetchSession(true);
    } finally {
      openWindows++;
      setTimer(() => {
        openWindows--;
        if (!sessionPending) return;
        sessionPending = false;
        fetchSession(false)
          .catch((error) => log.error(`[EventService] Failed to get session snapshot: ${errorText(error)}`))
          // An update that came while this and another trailing fetch ran found no window open to
          // take it up: it would be lost, leaving an older position shown.
          .finally(() => {
            if (sessionPending && openWindows === 0) void onSessionUpdate();
          });
      }, SESSION_REFRESH_WINDOW_MS);
    }
  }

  // Updates of one part that come close together start fetches that overlap, and their answers
  // can come in either order (the backend reads at once, on any of its threads): only the newest
  // is applied, or the part would show an older state until its next change, which may never come.
  async function refetch<T>(
    kind: string,
    fetch: () => Promise<CommandResult<T, unknown>>,
    apply: (data: T) => void,
    failure: string,
  ): Promise<void> {
    let order = partOrders.get(kind);
    if (!order) partOrders.set(kind, (order = fetchOrder()));
    const newest = order.start();
    const result = await fetch();
    if (result.status === "ok") {
      if (newest()) apply(result.data);
    } else log.error(`[EventService] ${failure}: ${errorText(result.error)}`);
  }

  // A profile checked at start-up leaves the watch once its check has an outcome (or it is gone);
  // one that failed shows its toast then, however many updates it took.
  function watchProfiles(snapshot: EngineProfilesSnapshot): void {
    for (const id of [...pendingProfileChecks]) {
      const profile = snapshot.profiles.find((p) => p.id === id);
      if (!profile) {
        pendingProfileChecks.delete(id);
      } else if (profile.info === "FailedToFetch") {
        pendingProfileChecks.delete(id);
        toasts.engine.profileLoadFailed(profile.name);
      } else if (typeof profile.info === "object" && "Fetched" in profile.info) {
        pendingProfileChecks.delete(id);
      }
    }
  }

  async function handleKind(kind: string): Promise<void> {
    const store = deps.store();
    switch (kind) {
      case "Session":
        return onSessionUpdate();
      case "ReviewProgress": {
        const result = await commands.getReviewProgressSnapshot();
        if (result.status === "ok" && result.data) store.updateReviewProgress(result.data);
        return;
      }
      case "BoardDesign":
        return refetch(kind, commands.getBoardDesignSnapshot, store.updateBoardDesign, "Failed to get design profiles snapshot");
      case "EngineProfiles":
        return refetch(
          kind,
          commands.getEngineProfilesSnapshot,
          (data) => {
            store.updateEngineProfiles(data);
            if (pendingProfileChecks.size > 0) watchProfiles(data);
          },
          "Failed to get engine profiles snapshot",
        );
      case "File":
        return refetch(kind, commands.getFileSnapshot, store.updateFile, "Failed to get file snapshot");
      case "Explorer":
        return refetch(kind, commands.getExplorerSnapshot, store.updateExplorer, "Failed to get explorer snapshot");
      case "DisplaySettings":
        return refetch(kind, commands.getDisplaySettings, store.updateDisplaySettings, "Failed to get display settings");
      case "AdvancedSettings":
        return refetch(kind, commands.getAdvancedSettings, store.updateAdvancedSettings, "Failed to get advanced settings");
      default:
        log.warn(`[EventService] Unknown state update kind: ${kind}`);
    }
  }

  // Kinds of one event are fetched one after another; a failed fetch leaves its slice as it was.
  async function handleStateUpdate(event: StateUpdatedEvent): Promise<void> {
    const kinds = event.updates ?? [];
    log.trace(`[EventService] State updated: ${kinds.join(", ")}`);
    for (const kind of kinds) {
      try {
        await handleKind(kind);
      } catch (error) {
        log.error(`[EventService] Failed to handle state update ${kind}: ${errorText(error)}`);
      }
    }
  }

  function restoreWorkingFolder(): void {
    commands.restoreExplorerWorkingFolder().then(
      (result) => {
        if (result.status === "error") {
          log.error(`[EventService] Failed to restore working folder: ${errorText(result.error)}`);
        } else if (result.data.failed_path) {
          const path = result.data.failed_path;
          log.warn(`[EventService] Failed to restore working folder: ${path}`);
          deps.deferToast(() => toasts.explorer.workingFolderRestoreFailed(path));
        } else if (result.data.restored) {
          log.info("[EventService] Restored working folder");
        }
      },
      (error) => log.error(`[EventService] restoreExplorerWorkingFolder error: ${errorText(error)}`),
    );
  }

  function checkProfiles(snapshot: AppSnapshot): void {
    const profiles = snapshot.engine_profiles?.profiles ?? [];
    if (profiles.length === 0) return;
    log.info(`[EventService] Checking ${profiles.length} engine profile(s)...`);
    for (const profile of profiles) {
      if (profile.info === "FailedToFetch") {
        deps.deferToast(() => toasts.engine.profileLoadFailed(profile.name));
        continue;
      }
      if (profile.path) pendingProfileChecks.add(profile.id);
      // An error answer leaves the id pending: an EngineProfiles update settles it.
      commands.checkEngineProfileInfo(profile.id).catch((error) => {
        log.warn(
          `[EventService] Failed to check engine profile '${profile.name}' (id=${profile.id}): ${errorText(error)}`,
        );
        pendingProfileChecks.delete(profile.id);
      });
    }
  }

  async function initEventService(): Promise<void> {
    if (initialized) {
      log.warn("[EventService] Already initialized, skipping...");
      return;
    }
    log.info("[EventService] Initializing event listener...");
    try {
      const first = await commands.getSnapshot();
      if (first.status === "error") throw new Error(`Failed to get initial snapshot: ${errorText(first.error)}`);
      log.info("[EventService] Initializing app with snapshot");
      deps.store().initialize(first.data);
      restoreWorkingFolder();
      checkProfiles(first.data);
      await deps.events.stateUpdatedEvent.listen((event) => void handleStateUpdate(event.payload));
      initialized = true;
      log.info("[EventService] Initialized successfully");
    } catch (error) {
      log.error(`[EventService] Failed to initialize: ${errorText(error)}`);
      throw error;
    }
  }

  return { initEventService, handleStateUpdate };
}

export type EventService = ReturnType<typeof createEventService>;
