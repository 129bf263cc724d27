import { commands, events } from "../generated/commands";
import { log } from "../log";
import { appStore } from "../store/appStore";
import { toastCatalog } from "../toast/catalog";
import { deferToast } from "../toast/deferredToasts";
import { createEventService } from "./eventService";
import { createSessionFetch } from "./sessionFetch";

// The page's one event service, over the real client, store and toasts; its session refetches read
// the answer's text, so that a step parses only what it changed.
export const eventService = createEventService({
  commands: { ...commands, getSessionSnapshot: createSessionFetch() },
  events,
  store: () => appStore.getState(),
  log,
  toasts: toastCatalog,
  deferToast,
});
