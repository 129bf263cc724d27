// The page's one connection to the backend. In the desktop window the calls go through the web
// view's message handler "tavum" and events arrive through `__tavumBridgeReceive`; in a browser they
// travel over the WebSocket "/ws" of the page's own address. Both carry the same messages:
//   call   {"id": n, "cmd": name, "args": {...}}
//   answer {"id": n, "resolved": true|false, "value": result or error}
//   event  {"event": name, "payload": value}
// In a browser the backend cannot reach the clipboard of the machine the page runs on, so it asks
// the page, which answers with what its own clipboard gave:
//   ask    {"clipboard": "read" | "write", "request": n, "text"?: text}
//   reply  {"clipboardReply": n, "ok": true, "text"?: text}  or  {"clipboardReply": n, "ok": false, "error": why}
// A refusal from the backend rejects with its value as sent; a failure of the connection itself (a
// closed socket, a failed post, arguments that are no JSON) rejects with an `Error`, so callers can
// tell the two apart. The socket's opening and closing are told to `onConnection`'s listeners; the
// desktop window's handler lives as long as the page and tells nothing.

import { AnswerText } from "./answerText";

// A call made with `invokeText` resolves with its result's JSON text, unparsed; it asks for a
// difference with the number of the page's base (below).
type Pending = {
  resolve: (value: unknown) => void;
  reject: (error: unknown) => void;
  deltaNumber?: number;
  pieces?: string[];
};
type Listener = (payload: unknown) => void;

interface DesktopHandler {
  postMessage(message: string): Promise<unknown>;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: { tavum?: DesktopHandler } };
    __tavumBridgeReceive?: (message: string) => void;
  }
}

const pending = new Map<number, Pending>();
const listeners = new Map<string, Set<Listener>>();
export type ConnectionState = "open" | "closed";
const connectionListeners = new Set<(state: ConnectionState) => void>();
let nextId = 1;

function tellConnection(state: ConnectionState): void {
  for (const listener of connectionListeners) listener(state);
}

type ClipboardAsk = { clipboard?: unknown; request?: unknown; text?: unknown };

function reason(error: unknown): string {
  if (error instanceof Error) return error.message || error.name;
  return String(error);
}

// Answers the backend's question about the clipboard; the key "clipboardReply" comes first, which
// is how the backend tells a reply from a call.
// A record dropped on the page goes in as pasted text: the next read of the clipboard answers it
// instead of the system's clipboard, which stays as it was.
let droppedText: string | null = null;
export function answerNextClipboardReadWith(text: string): void {
  droppedText = text;
}

async function answerClipboard(ask: ClipboardAsk): Promise<Record<string, unknown> | undefined> {
  if (typeof ask.request !== "number") return undefined;
  const request = ask.request;
  if (ask.clipboard === "read" && droppedText !== null) {
    const text = droppedText;
    droppedText = null;
    return { clipboardReply: request, ok: true, text };
  }
  const clipboard = globalThis.navigator?.clipboard;
  try {
    if (!clipboard) throw new Error("this page has no clipboard access");
    if (ask.clipboard === "read") {
      return { clipboardReply: request, ok: true, text: await clipboard.readText() };
    }
    if (ask.clipboard === "write" && typeof ask.text === "string") {
      await clipboard.writeText(ask.text);
      return { clipboardReply: request, ok: true };
    }
    throw new Error("unknown clipboard request");
  } catch (error) {
    return { clipboardReply: request, ok: false, error: reason(error) };
  }
}

// The shell writes an answer as {"id":n,"resolved":true,"value":...}: the value of a call that asked
// for its text is cut out without reading the whole message (a long record's session is megabytes).
const RESOLVED_ANSWER_HEAD = /^\{"id":(\d+),"resolved":true,"value":/;
// A call that asks for its text also asks the browser shell to tell the answer as its difference from
// the answer before: {"id":n,"resolved":true,"delta":{"base":m,"parts":[[start,length],"text",...]}},
// where a [start, length] part is a piece of answer m's value text and a string part is new text.
// The shell tells a step on a long record in kilobytes instead of megabytes; so does the desktop
// window, which never sends pieces (its reply is one message). The call's "delta" is the number of
// the page's base: a page that could not use a difference drops its base and asks with the next
// number, whose first answer the shell sends whole.
const DELTA_ANSWER_HEAD = /^\{"id":(\d+),"resolved":true,"delta":/;

// The value text of the last answer that asked for a difference, which the next difference is told
// from (the shell sends the answers of a connection in order).
let deltaBase: { id: number; text: AnswerText } | null = null;
let deltaNumber = 1;

type DeltaAnswer = { id: number; delta: { base: number; parts: ([number, number] | string)[] } };

// The value text a difference tells, as pieces of the base's and its own (answerText.ts); throws
// where it does not fit the base held.
export function textFromDelta(base: { id: number; text: AnswerText } | null, { delta }: DeltaAnswer): AnswerText {
  if (!base || base.id !== delta.base) throw new Error(`an answer told from answer ${delta.base}, which the page does not hold`);
  return AnswerText.joined(base.text, delta.parts);
}

// The value of a long whole answer to such a call comes in pieces, each a head line and the text as
// it is: {"id":n,"resolved":true,"piece":k,"of":m}\n<text>. One message is read in one task, and
// a long record's tens of megabytes in one would hold the page for most of a second. The browser
// shell sends the pieces as binary messages of that UTF-8 text, which the page decodes itself
// (`receiveBytes`): Chromium takes them at two to three times the rate of text messages, in shorter
// tasks. A piece sent as text is read the same.
const PIECE_HEAD = /^\{"id":(\d+),"resolved":true,"piece":(\d+),"of":(\d+)\}\n/;

// `broken`: the message came as bytes that are no UTF-8 text (its text here is what could be read):
// the call whose piece it is fails, as it does on an answer that does not parse.
function receivedText(text: string, broken = false): boolean {
  const head = text.slice(0, 80);
  const whole = RESOLVED_ANSWER_HEAD.exec(head);
  const told = whole ? null : DELTA_ANSWER_HEAD.exec(head);
  const piece = whole || told ? null : PIECE_HEAD.exec(head);
  const found = whole ?? told ?? piece;
  if (!found || (!piece && !text.endsWith("}"))) return false;
  const id = Number(found[1]);
  const call = pending.get(id);
  if (call?.deltaNumber === undefined) return piece !== null;
  if (piece && !broken) {
    (call.pieces ??= []).push(text.slice(piece[0].length));
    if (Number(piece[2]) < Number(piece[3])) return true;
  }
  pending.delete(id);
  const current = call.deltaNumber === deltaNumber;
  let value: AnswerText;
  try {
    if (broken) throw new Error(`a piece of answer ${id} is no UTF-8 text`);
    if (piece) value = AnswerText.ofPieces(call.pieces!);
    else if (whole) value = AnswerText.of(text.slice(whole[0].length, text.length - 1));
    else value = textFromDelta(deltaBase, JSON.parse(text) as DeltaAnswer);
  } catch (error) {
    if (current) {
      deltaBase = null;
      deltaNumber++;
    }
    call.reject(failure(error));
    return true;
  }
  if (current) deltaBase = { id, text: value };
  call.resolve(value);
  return true;
}

function receive(text: string): void {
  if (receivedText(text)) return;
  let message: {
    id?: number;
    resolved?: boolean;
    value?: unknown;
    event?: string;
    payload?: unknown;
    clipboard?: unknown;
  };
  try {
    message = JSON.parse(text);
  } catch {
    return;
  }
  if (message.clipboard !== undefined) {
    void answerClipboard(message as ClipboardAsk).then((reply) => {
      if (!reply) return;
      try {
        connection().send(JSON.stringify(reply));
      } catch {
        // The socket closed: the backend fails the request itself.
      }
    });
    return;
  }
  if (typeof message.event === "string") {
    for (const listener of listeners.get(message.event) ?? []) listener(message.payload);
    return;
  }
  if (typeof message.id !== "number") return;
  const call = pending.get(message.id);
  if (!call) return;
  pending.delete(message.id);
  if (message.resolved) call.resolve(message.value ?? null);
  else call.reject(message.value);
}

const utf8 = new TextDecoder("utf-8", { fatal: true });
const utf8Lenient = new TextDecoder("utf-8");

function receiveBytes(bytes: ArrayBuffer): void {
  let text: string;
  try {
    text = utf8.decode(bytes);
  } catch {
    // Enough of it for the head, which names the call.
    receivedText(utf8Lenient.decode(bytes.slice(0, 80)), true);
    return;
  }
  receive(text);
}

interface Transport {
  // Throws an `Error` when the text cannot be sent at all.
  send(text: string): void;
}

function failure(error: unknown): Error {
  return error instanceof Error ? error : new Error(String(error));
}

function failCall(id: number, error: Error): void {
  const call = pending.get(id);
  if (!call) return;
  pending.delete(id);
  call.reject(error);
}

function desktopTransport(handler: DesktopHandler): Transport {
  window.__tavumBridgeReceive = receive;
  return {
    send(text) {
      handler.postMessage(text).then(
        (reply) => receive(typeof reply === "string" ? reply : JSON.stringify(reply)),
        (error) => failCall((JSON.parse(text) as { id: number }).id, failure(error)),
      );
    },
  };
}

function socketTransport(): Transport {
  const scheme = location.protocol === "https:" ? "wss:" : "ws:";
  const socket = new WebSocket(`${scheme}//${location.host}/ws`);
  const waiting: string[] = [];
  socket.addEventListener("open", () => {
    for (const text of waiting.splice(0)) socket.send(text);
    tellConnection("open");
  });
  socket.binaryType = "arraybuffer";
  socket.addEventListener("message", (event) => {
    if (event.data instanceof ArrayBuffer) receiveBytes(event.data);
    else receive(String(event.data));
  });
  const closed = () => new Error("the connection to the backend was closed");
  socket.addEventListener("close", () => {
    waiting.length = 0;
    deltaBase = null;
    for (const id of [...pending.keys()]) failCall(id, closed());
    tellConnection("closed");
  });
  return {
    send(text) {
      if (socket.readyState === WebSocket.OPEN) socket.send(text);
      else if (socket.readyState === WebSocket.CONNECTING) waiting.push(text);
      else throw closed();
    },
  };
}

let transport: Transport | undefined;
function connection(): Transport {
  if (!transport) {
    const handler = window.webkit?.messageHandlers?.tavum;
    transport = handler ? desktopTransport(handler) : socketTransport();
  }
  return transport;
}

function send<T>(cmd: string, args: Record<string, unknown>, asText: boolean): Promise<T> {
  const id = nextId++;
  return new Promise<T>((resolve, reject) => {
    const deltaAsked = asText ? deltaNumber : undefined;
    pending.set(id, { resolve: resolve as (value: unknown) => void, reject, deltaNumber: deltaAsked });
    try {
      connection().send(JSON.stringify(asText ? { id, cmd, args, delta: deltaAsked } : { id, cmd, args }));
    } catch (error) {
      failCall(id, failure(error));
    }
  });
}

// Resolves with the command's result, rejects with its error value (or an `Error`, above).
export function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  return send<T>(cmd, args, false);
}

// As `invoke`, but resolves with the result's JSON text as the backend wrote it, for a reader that
// parses only what changed.
export function invokeText(cmd: string, args: Record<string, unknown> = {}): Promise<AnswerText> {
  return send<AnswerText>(cmd, args, true);
}

// Returns the function that removes the listener.
export function listen<T = unknown>(event: string, listener: (payload: T) => void): () => void {
  connection();
  const set = listeners.get(event) ?? new Set<Listener>();
  listeners.set(event, set);
  const entry = listener as Listener;
  set.add(entry);
  return () => set.delete(entry);
}

// Returns the function that removes the listener.
export function onConnection(listener: (state: ConnectionState) => void): () => void {
  connectionListeners.add(listener);
  return () => connectionListeners.delete(listener);
}
