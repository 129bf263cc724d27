import type { ConnectionState } from "../bridge";
import { connectionStore, type ConnectionStore } from "../store/connectionStore";

// What the browser page does with its connection to the backend. Once the socket is open the access
// token has done its work (the cookie carries it from then on), so it leaves the address bar, where
// it would be copied, bookmarked and kept in the history. Once the socket is closed the page says so
// (store/connectionStore.ts) instead of going on as if it were live, and offers to reconnect: a
// check of the page's own address tells a backend that is back (reload), one that started anew under
// another token (its new address is needed) and none at all.

// The address without its "token" parameter, as a path, query and fragment to give
// `history.replaceState`; nothing when the address holds no token.
export function addressWithoutToken(href: string): string | null {
  const url = new URL(href);
  if (!url.searchParams.has("token")) return null;
  url.searchParams.delete("token");
  return `${url.pathname}${url.search}${url.hash}`;
}

export interface ConnectionWatchDeps {
  onConnection(listener: (state: ConnectionState) => void): () => void;
  store: () => Pick<ConnectionStore, "set" | "phase">;
  location: () => Pick<Location, "href">;
  history: Pick<History, "replaceState" | "state">;
}

// Returns the function that ends the watch.
export function watchConnection(deps: ConnectionWatchDeps): () => void {
  return deps.onConnection((state) => {
    if (state === "closed") {
      if (deps.store().phase !== "stopped") deps.store().set("lost");
      return;
    }
    const address = addressWithoutToken(deps.location().href);
    if (address !== null) deps.history.replaceState(deps.history.state, "", address);
  });
}

export interface ReconnectDeps {
  store: () => Pick<ConnectionStore, "set">;
  // A request for the page's own address, with its cookie.
  fetchPage: () => Promise<Pick<Response, "ok">>;
  reload: () => void;
}

export async function reconnect(deps: ReconnectDeps): Promise<void> {
  deps.store().set("checking");
  let answer: Pick<Response, "ok">;
  try {
    answer = await deps.fetchPage();
  } catch {
    deps.store().set("unreachable");
    return;
  }
  // The page is served again: the same backend, whose cookie still admits us. A refusal comes from a
  // backend started anew, whose token the old cookie does not hold.
  if (answer.ok) deps.reload();
  else deps.store().set("restarted");
}

// A backend that takes the connection but never answers (stopped, not ended) counts as unreachable.
const RECONNECT_CHECK_MS = 10_000;

export function reconnectPage(): Promise<void> {
  return reconnect({
    store: () => connectionStore.getState(),
    fetchPage: () =>
      fetch("/", { cache: "no-store", credentials: "same-origin", signal: AbortSignal.timeout(RECONNECT_CHECK_MS) }),
    reload: () => location.reload(),
  });
}
