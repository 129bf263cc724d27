import { commands, events } from "../generated/commands";
import { log } from "../log";
import { appStore } from "../store/appStore";
import { toastCatalog } from "../toast/catalog";
import { deferToast } from "../toast/deferredToasts";
import { createEventService } from "./eventService";

// The page's one event service, over the real client, store and toasts.
export const eventService = createEventService({
  commands,
  events,
  store: () => appStore.getState(),
  log,
  toasts: toastCatalog,
  deferToast,
});
