import { describe, expect, it } from "vitest";
import type { ConnectionState } from "../bridge";
import { createConnectionStore } from "../store/connectionStore";
import { addressWithoutToken, reconnect, watchConnection } from "./connection";

describe("the address without the token", () => {
  it.each([
    ["http://127.0.0.1:41234/?token=9f00", "/"],
    ["http://127.0.0.1:41234/?token=9f00#top", "/#top"],
    ["http://127.0.0.1:41234/index.html?a=1&token=9f00&b=2", "/index.html?a=1&b=2"],
    ["http://127.0.0.1:41234/?token=", "/"],
    ["http://127.0.0.1:41234/?token=1&token=2", "/"],
  ])("%s becomes %s", (href, expected) => {
    expect(addressWithoutToken(href)).toBe(expected);
  });

  it.each(["http://127.0.0.1:41234/", "http://127.0.0.1:41234/?tokens=1", "http://127.0.0.1:41234/#token=1"])(
    "%s has none to remove",
    (href) => {
      expect(addressWithoutToken(href)).toBeNull();
    },
  );
});

function watched(href: string) {
  const store = createConnectionStore();
  let tell: (state: ConnectionState) => void = () => undefined;
  const replaced: string[] = [];
  const page = { href };
  watchConnection({
    onConnection: (listener) => {
      tell = listener;
      return () => undefined;
    },
    store: () => store.getState(),
    location: () => page,
    history: {
      state: { kept: true },
      replaceState: (state: unknown, _unused: string, url?: string | URL | null) => {
        expect(state).toEqual({ kept: true });
        replaced.push(String(url));
        page.href = new URL(String(url), page.href).href;
      },
    },
  });
  return { store, replaced, tell: (state: ConnectionState) => tell(state) };
}

describe("the connection watch", () => {
  it("takes the token out of the address once the socket is open, and only then", () => {
    const page = watched("http://127.0.0.1:41234/?token=9f00");
    expect(page.replaced).toEqual([]);
    page.tell("open");
    page.tell("open");
    expect(page.replaced).toEqual(["/"]);
    expect(page.store.getState().phase).toBe("live");
  });

  it("says the connection is lost when the socket closes, with the address left as it was", () => {
    const page = watched("http://127.0.0.1:41234/?token=9f00");
    page.tell("closed");
    expect(page.store.getState().phase).toBe("lost");
    expect(page.replaced).toEqual([]);
  });

  it("keeps saying the program stopped when the user quit it from this page", () => {
    const page = watched("http://127.0.0.1:41234/");
    page.store.getState().set("stopped");
    page.tell("closed");
    expect(page.store.getState().phase).toBe("stopped");
  });
});

describe("reconnecting", () => {
  async function attempt(fetchPage: () => Promise<{ ok: boolean }>) {
    const store = createConnectionStore();
    store.getState().set("lost");
    const phases: string[] = [];
    store.subscribe((s) => phases.push(s.phase));
    let reloads = 0;
    await reconnect({ store: () => store.getState(), fetchPage, reload: () => void reloads++ });
    return { phases, reloads };
  }

  it("reloads the page once the same backend serves it again", async () => {
    expect(await attempt(async () => ({ ok: true }))).toEqual({ phases: ["checking"], reloads: 1 });
  });

  it("asks for the new address when a backend started anew refuses the old cookie", async () => {
    expect(await attempt(async () => ({ ok: false }))).toEqual({ phases: ["checking", "restarted"], reloads: 0 });
  });

  it("stays on the notice, saying so, while nothing answers", async () => {
    const failed = await attempt(() => Promise.reject(new TypeError("Failed to fetch")));
    expect(failed).toEqual({ phases: ["checking", "unreachable"], reloads: 0 });
  });
});
