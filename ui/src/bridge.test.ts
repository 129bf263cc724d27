import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

// The bridge rejects a refusal with the value the backend sent and its own failures with an Error.

type BridgeModule = typeof import("./bridge");

class FakeSocket {
  static CONNECTING = 0;
  static OPEN = 1;
  static CLOSING = 2;
  static CLOSED = 3;
  static last: FakeSocket;
  readyState = FakeSocket.CONNECTING;
  sent: string[] = [];
  private handlers = new Map<string, ((event: { data?: unknown }) => void)[]>();
  constructor(readonly url: string) {
    FakeSocket.last = this;
  }
  addEventListener(name: string, handler: (event: { data?: unknown }) => void) {
    this.handlers.set(name, [...(this.handlers.get(name) ?? []), handler]);
  }
  send(text: string) {
    this.sent.push(text);
  }
  fire(name: string, data?: unknown) {
    if (name === "open") this.readyState = FakeSocket.OPEN;
    if (name === "close") this.readyState = FakeSocket.CLOSED;
    for (const handler of this.handlers.get(name) ?? []) handler({ data });
  }
}

async function freshBridge(window: Record<string, unknown>): Promise<BridgeModule> {
  vi.resetModules();
  vi.stubGlobal("window", window);
  vi.stubGlobal("location", { protocol: "http:", host: "127.0.0.1:1" });
  vi.stubGlobal("WebSocket", FakeSocket);
  return import("./bridge");
}

// A fresh bridge in a browser, the calls `make` makes on it, its socket opened, and the ids sent.
async function openedWith<T>(make: (bridge: BridgeModule) => T) {
  const bridge = await freshBridge({});
  const calls = make(bridge);
  const socket = FakeSocket.last;
  socket.fire("open");
  return { bridge, calls, socket, ids: socket.sent.map((sent) => JSON.parse(sent).id as number) };
}

beforeEach(() => vi.unstubAllGlobals());
afterEach(() => vi.unstubAllGlobals());

describe("the browser connection", () => {
  it("sends calls queued before the socket opened and settles them by id", async () => {
    const bridge = await freshBridge({});
    const first = bridge.invoke("get_snapshot");
    const second = bridge.invoke("navigate", { nodeId: "n" });
    const socket = FakeSocket.last;
    expect(socket.url).toBe("ws://127.0.0.1:1/ws");
    socket.fire("open");
    const [a, b] = socket.sent.map((text) => JSON.parse(text));
    expect(a).toEqual({ id: a.id, cmd: "get_snapshot", args: {} });
    expect(b.args).toEqual({ nodeId: "n" });
    socket.fire("message", JSON.stringify({ id: b.id, resolved: false, value: { Io: "gone" } }));
    socket.fire("message", JSON.stringify({ id: a.id, resolved: true, value: { ok: 1 } }));
    await expect(second).rejects.toEqual({ Io: "gone" });
    await expect(first).resolves.toEqual({ ok: 1 });
  });

  it("answers a text call with its result's text as sent, and a refusal as its value", async () => {
    const { calls, socket, ids } = await openedWith((bridge) => [
      bridge.invokeText("get_session_snapshot"),
      bridge.invokeText("get_session_snapshot"),
      bridge.invoke("get_session_snapshot"),
    ]);
    const [text, refused, parsed] = calls;
    const [a, b, c] = ids;
    const value = '{"settings":{},"active":{"KifuEdit":{"text":"\\"}"}}}';
    socket.fire("message", `{"id":${c},"resolved":true,"value":${value}}`);
    socket.fire("message", `{"id":${b},"resolved":false,"value":"not ready"}`);
    socket.fire("message", `{"id":${a},"resolved":true,"value":${value}}`);
    await expect(text.then(String)).resolves.toBe(value);
    await expect(refused).rejects.toBe("not ready");
    await expect(parsed).resolves.toEqual(JSON.parse(value));
  });

  it("asks a text call's answer as a difference and rebuilds it from the answer before", async () => {
    const { bridge, calls, socket, ids } = await openedWith((bridge) =>
      [0, 1, 2, 3].map(() =>
        bridge.invokeText("get_session_snapshot").then(
          (text) => String(text),
          (error: Error) => `rejected: ${error.message}`,
        ),
      ),
    );
    expect(socket.sent.map((sent) => (JSON.parse(sent) as { delta?: number }).delta)).toEqual([1, 1, 1, 1]);
    const [a, b, c, d] = ids;
    const first = '{"board":"▲７六歩","items":["𠮷",1,2]}';
    const second = '{"board":"△３四歩","items":["𠮷",1,2]}';
    socket.fire("message", `{"id":${a},"resolved":true,"value":${first}}`);
    // Starts and lengths count the page's UTF-16 units: "𠮷" is two.
    const parts = JSON.stringify([[0, 10], "△３四歩", [14, first.length - 14]]);
    socket.fire("message", `{"id":${b},"resolved":true,"delta":{"base":${a},"parts":${parts}}}`);
    socket.fire("message", `{"id":${c},"resolved":true,"delta":{"base":${a},"parts":[[0,3]]}}`);
    socket.fire("message", `{"id":${d},"resolved":true,"delta":{"base":${b},"parts":[[0,999]]}}`);
    await expect(calls[0]).resolves.toBe(first);
    await expect(calls[1]).resolves.toBe(second);
    // Told from an answer that is no longer the last: the page cannot know it was meant.
    await expect(calls[2]).resolves.toMatch(/^rejected: .*does not hold/);
    await expect(calls[3]).resolves.toMatch(/^rejected: .*does not hold/);
    // Its base lost, the page asks with the next number; that answer, whole, is the new base.
    const again = [0, 1].map(() => bridge.invokeText("get_session_snapshot").then(String));
    const [e, f] = socket.sent.slice(4).map((sent) => JSON.parse(sent) as { id: number; delta: number });
    expect([e.delta, f.delta]).toEqual([2, 2]);
    socket.fire("message", `{"id":${e.id},"resolved":true,"value":${second}}`);
    socket.fire("message", `{"id":${f.id},"resolved":true,"delta":{"base":${e.id},"parts":[[0,${second.length}]]}}`);
    await expect(Promise.all(again)).resolves.toEqual([second, second]);
  });

  // The browser shell sends a long answer's pieces as binary messages of UTF-8 text; as text they
  // read the same.
  const bytes = (text: string) => {
    const encoded = new TextEncoder().encode(text);
    return encoded.buffer.slice(encoded.byteOffset, encoded.byteOffset + encoded.byteLength);
  };
  it.each([
    ["binary", bytes],
    ["text", (text: string) => text],
  ])("joins a long answer sent in %s pieces, and tells the next answer from the whole", async (_, as) => {
    const { calls, socket, ids } = await openedWith((bridge) => [
      bridge.invokeText("get_session_snapshot"),
      bridge.invoke("get_snapshot"),
      bridge.invokeText("get_session_snapshot"),
    ]);
    expect((socket as unknown as { binaryType?: string }).binaryType).toBe("arraybuffer");
    const [first, other, next] = calls;
    const [a, b, c] = ids;
    const value = '{"text":"▲７六歩\\n}"}';
    socket.fire("message", as(`{"id":${a},"resolved":true,"piece":1,"of":2}\n${value.slice(0, 12)}`));
    // Another call's answer and an event may come between the pieces.
    socket.fire("message", `{"id":${b},"resolved":true,"value":{"ok":1}}`);
    socket.fire("message", JSON.stringify({ event: "state-updated-event", payload: { updates: ["File"] } }));
    socket.fire("message", as(`{"id":${a},"resolved":true,"piece":2,"of":2}\n${value.slice(12)}`));
    socket.fire("message", `{"id":${c},"resolved":true,"delta":{"base":${a},"parts":[[0,${value.length}]]}}`);
    await expect(first.then(String)).resolves.toBe(value);
    await expect(other).resolves.toEqual({ ok: 1 });
    await expect(next.then(String)).resolves.toBe(value);
  });

  it("fails the call whose binary piece is no UTF-8 text, and asks the next without a base", async () => {
    const { bridge, calls, socket, ids } = await openedWith((bridge) => [bridge.invokeText("get_session_snapshot"), bridge.invoke("get_snapshot")]);
    const [broken, other] = calls;
    const [a, b] = ids;
    const head = new TextEncoder().encode(`{"id":${a},"resolved":true,"piece":1,"of":2}\n{"text":"`);
    const cut = new Uint8Array([...head, 0xe2, 0x96]);
    socket.fire("message", cut.buffer);
    // The rest of that answer is no longer waited for; other answers still arrive.
    socket.fire("message", bytes(`{"id":${a},"resolved":true,"piece":2,"of":2}\n"}`));
    socket.fire("message", `{"id":${b},"resolved":true,"value":{"ok":1}}`);
    await expect(broken).rejects.toThrow(`a piece of answer ${a} is no UTF-8 text`);
    await expect(other).resolves.toEqual({ ok: 1 });
    void bridge.invokeText("get_session_snapshot");
    expect((JSON.parse(socket.sent[2]!) as { delta: number }).delta).toBe(2);
  });

  it("rejects calls in flight and later calls with an Error once the socket is closed", async () => {
    const bridge = await freshBridge({});
    const inFlight = bridge.invoke("get_snapshot");
    FakeSocket.last.fire("open");
    FakeSocket.last.fire("close");
    await expect(inFlight).rejects.toBeInstanceOf(Error);
    await expect(bridge.invoke("get_snapshot")).rejects.toThrow("the connection to the backend was closed");
  });

  it("tells its listeners when the socket opens and when it closes", async () => {
    const bridge = await freshBridge({});
    const states: string[] = [];
    const remove = bridge.onConnection((state) => states.push(state));
    void bridge.invoke("get_snapshot").catch(() => undefined);
    FakeSocket.last.fire("open");
    FakeSocket.last.fire("close");
    remove();
    FakeSocket.last.fire("close");
    expect(states).toEqual(["open", "closed"]);
  });

  it("rejects arguments that are no JSON with an Error", async () => {
    const bridge = await freshBridge({});
    FakeSocket.last?.fire("open");
    await expect(bridge.invoke("set_comment", { comment: 1n })).rejects.toBeInstanceOf(Error);
  });

  it("hands events to their listeners until removed", async () => {
    const bridge = await freshBridge({});
    const seen: unknown[] = [];
    const remove = bridge.listen("state-updated-event", (payload) => seen.push(payload));
    FakeSocket.last.fire("message", JSON.stringify({ event: "state-updated-event", payload: { updates: ["File"] } }));
    remove();
    FakeSocket.last.fire("message", JSON.stringify({ event: "state-updated-event", payload: { updates: ["x"] } }));
    expect(seen).toEqual([{ updates: ["File"] }]);
  });
});

describe("the desktop connection", () => {
  it.each([
    ["a failed post", () => Promise.reject("post failed")],
    ["a failed post with an Error", () => Promise.reject(new Error("post failed"))],
    [
      "a post that throws",
      () => {
        throw new Error("no handler");
      },
    ],
  ])("rejects %s with an Error", async (_what, postMessage) => {
    const bridge = await freshBridge({ webkit: { messageHandlers: { tavum: { postMessage } } } });
    await expect(bridge.invoke("get_snapshot")).rejects.toBeInstanceOf(Error);
  });

  it("answers from the handler's reply, a refusal with its value", async () => {
    const postMessage = (text: string) => {
      const { id } = JSON.parse(text);
      return Promise.resolve(JSON.stringify({ id, resolved: false, value: "Command x not found" }));
    };
    const bridge = await freshBridge({ webkit: { messageHandlers: { tavum: { postMessage } } } });
    await expect(bridge.invoke("x")).rejects.toBe("Command x not found");
  });
});

describe("the page's clipboard, asked by the backend", () => {
  async function openBridge(clipboard: unknown) {
    const bridge = await freshBridge({});
    vi.stubGlobal("navigator", clipboard === undefined ? {} : { clipboard });
    bridge.listen("state-updated-event", () => {});
    FakeSocket.last.fire("open");
    return FakeSocket.last;
  }
  async function replies(socket: FakeSocket) {
    await vi.waitFor(() => expect(socket.sent.length).toBeGreaterThan(0));
    return socket.sent.map((text) => JSON.parse(text));
  }

  it.each([
    {
      name: "a read answers the clipboard's text",
      clipboard: { readText: async () => "position startpos" },
      ask: { clipboard: "read", request: 3 },
      reply: { clipboardReply: 3, ok: true, text: "position startpos" },
    },
    {
      name: "a refused read answers the browser's reason",
      clipboard: { readText: async () => Promise.reject(new Error("denied")) },
      ask: { clipboard: "read", request: 4 },
      reply: { clipboardReply: 4, ok: false, error: "denied" },
    },
    {
      name: "a page without clipboard access says so",
      clipboard: undefined,
      ask: { clipboard: "write", request: 5, text: "x" },
      reply: { clipboardReply: 5, ok: false, error: "this page has no clipboard access" },
    },
    {
      name: "an unknown request is refused",
      clipboard: { readText: async () => "" },
      ask: { clipboard: "erase", request: 6 },
      reply: { clipboardReply: 6, ok: false, error: "unknown clipboard request" },
    },
  ])("$name", async ({ clipboard, ask, reply }) => {
    const socket = await openBridge(clipboard);
    socket.fire("message", JSON.stringify(ask));
    expect(await replies(socket)).toEqual([reply]);
    // The backend tells a reply from a call by its first key.
    expect(socket.sent[0].startsWith('{"clipboardReply":')).toBe(true);
  });

  it("writes the text exactly as sent", async () => {
    const written: string[] = [];
    const socket = await openBridge({ writeText: async (text: string) => void written.push(text) });
    socket.fire("message", JSON.stringify({ clipboard: "write", request: 9, text: "# KIF\n1 ７六歩(77)\n" }));
    expect(await replies(socket)).toEqual([{ clipboardReply: 9, ok: true }]);
    expect(written).toEqual(["# KIF\n1 ７六歩(77)\n"]);
  });
});
