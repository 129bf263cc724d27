// How fast the browser shell sends a long answer, to a client that is not a browser: a bare
// WebSocket client on a plain TCP socket that only counts the frames' bytes as they arrive. A
// 100,000-ply record is opened (`open_kifu_file`) and its session snapshot fetched whole
// (`get_session_snapshot`); for each answer, the time from the call to its first byte (the backend's
// work), and from the first byte to the last with the rate between them (the shell's sending).
//
//   node bench/shell_transfer.mjs <tavum program> [runs]
import { randomBytes } from "node:crypto";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { connect } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { startServed } from "../tests/e2e/harness.mjs";
import { shuffleKif } from "../tests/e2e/long_record_text.mjs";

const [program, runsText = "5"] = process.argv.slice(2);
if (!program) throw new Error("usage: shell_transfer.mjs <tavum> [runs]");
const runs = Number(runsText);

const sorted = (values) => [...values].sort((a, b) => a - b);
const spread = (values, unit, digits = 1) => {
  const s = sorted(values);
  return `${s[Math.floor(s.length / 2)].toFixed(digits)}${unit} [${s[0].toFixed(digits)}–${s[s.length - 1].toFixed(digits)}]`;
};

// A client frame: text, final, masked as a client's must be.
function textFrame(text) {
  const payload = Buffer.from(text);
  const mask = randomBytes(4);
  const length = payload.length;
  const head = length < 126 ? Buffer.from([0x81, 0x80 | length]) : Buffer.alloc(4);
  if (length >= 126) {
    if (length > 0xffff) throw new Error("a call this long is not sent here");
    head[0] = 0x81;
    head[1] = 0x80 | 126;
    head.writeUInt16BE(length, 2);
  }
  for (let i = 0; i < length; i++) payload[i] ^= mask[i % 4];
  return Buffer.concat([head, mask, payload]);
}

// The served page's socket, upgraded. Reads every server frame as it comes, keeping only each
// message's first bytes (enough for its id), and tells each whole message to `onMessage` with its
// length and the times of its first and last byte.
async function openSocket(url) {
  const { port, searchParams } = new URL(url);
  const token = searchParams.get("token");
  const socket = connect({ host: "127.0.0.1", port: Number(port) });
  socket.setNoDelay(true);
  await new Promise((resolve, reject) => socket.once("connect", resolve).once("error", reject));
  const host = `127.0.0.1:${port}`;
  socket.write(
    `GET /ws HTTP/1.1\r\nHost: ${host}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n` +
      `Sec-WebSocket-Key: ${randomBytes(16).toString("base64")}\r\nSec-WebSocket-Version: 13\r\n` +
      `Origin: http://${host}\r\nCookie: tavum_token_${port}=${token}\r\n\r\n`,
  );
  const listeners = [];
  let pending = Buffer.alloc(0); // bytes of a frame head not yet complete
  let upgraded = false;
  let left = 0; // payload bytes of the current frame still to come
  let final = false;
  let message = { head: Buffer.alloc(0), bytes: 0, first: 0 };
  const take = (chunk, now) => {
    let at = 0;
    while (at < chunk.length) {
      if (left > 0) {
        const n = Math.min(left, chunk.length - at);
        if (message.head.length < 200) message.head = Buffer.concat([message.head, chunk.subarray(at, at + Math.min(n, 200))]);
        message.bytes += n;
        left -= n;
        at += n;
        if (left === 0 && final) finish(now);
        continue;
      }
      pending = Buffer.concat([pending, chunk.subarray(at)]);
      at = chunk.length;
      if (pending.length < 2) return;
      let length = pending[1] & 0x7f;
      let headLength = 2;
      if (length === 126) headLength = 4;
      if (length === 127) headLength = 10;
      if (pending.length < headLength) return;
      if (length === 126) length = pending.readUInt16BE(2);
      if (length === 127) length = Number(pending.readBigUInt64BE(2));
      final = (pending[0] & 0x80) !== 0;
      const rest = pending.subarray(headLength);
      pending = Buffer.alloc(0);
      if (message.bytes === 0 && message.first === 0) message.first = now;
      left = length;
      if (left === 0 && final) finish(now);
      else take(rest, now);
    }
  };
  const finish = (now) => {
    const done = { text: message.head.toString("utf8"), bytes: message.bytes, first: message.first, last: now };
    message = { head: Buffer.alloc(0), bytes: 0, first: 0 };
    for (const listener of [...listeners]) listener(done);
  };
  let answerHead = "";
  await new Promise((resolve, reject) => {
    socket.on("data", (chunk) => {
      const now = performance.now();
      if (upgraded) return take(chunk, now);
      answerHead += chunk.toString("latin1");
      const end = answerHead.indexOf("\r\n\r\n");
      if (end < 0) return;
      if (!answerHead.startsWith("HTTP/1.1 101")) return reject(new Error(`not upgraded: ${answerHead.slice(0, 80)}`));
      upgraded = true;
      resolve();
      const rest = Buffer.from(answerHead.slice(end + 4), "latin1");
      if (rest.length > 0) take(rest, now);
    });
    socket.once("error", reject);
  });
  return {
    // The call's answer, whole: its messages (a long answer comes as a head and pieces) summed.
    call(id, cmd, args) {
      return new Promise((resolve) => {
        const sent = performance.now();
        let first = 0;
        let bytes = 0;
        const on = (done) => {
          if (!done.text.startsWith(`{"id":${id},`)) return;
          if (first === 0) first = done.first;
          bytes += done.bytes;
          const piece = done.text.match(/^\{"id":\d+,"resolved":true,"piece":(\d+),"of":(\d+)\}\n/);
          if (piece && piece[1] !== piece[2]) return;
          listeners.splice(listeners.indexOf(on), 1);
          resolve({ bytes, work: first - sent, sending: done.last - first, text: done.text });
        };
        listeners.push(on);
        socket.write(textFrame(JSON.stringify({ id, cmd, args })));
      });
    },
    close: () => socket.destroy(),
  };
}

const folder = mkdtempSync(join(tmpdir(), "tavum-transfer-bench-"));
const path = join(folder, "hundred-thousand.kif");
writeFileSync(path, shuffleKif(100_000));
const figures = {};
const note = (name, answer) => {
  const f = (figures[name] ??= { bytes: 0, work: [], sending: [], rate: [] });
  f.bytes = answer.bytes;
  f.work.push(answer.work);
  f.sending.push(answer.sending);
  f.rate.push(answer.bytes / 1e6 / (answer.sending / 1000));
};
try {
  for (let i = 0; i < runs; i++) {
    const { run, url } = await startServed(program);
    try {
      const socket = await openSocket(url);
      const opened = await socket.call(1, "open_kifu_file", { path });
      if (!opened.text.includes('"resolved":true')) throw new Error(`the record did not open: ${opened.text}`);
      note("open_kifu_file", opened);
      note("get_session_snapshot", await socket.call(2, "get_session_snapshot", {}));
      socket.close();
    } finally {
      run.cleanup();
    }
  }
} finally {
  rmSync(folder, { recursive: true, force: true });
}
// An answer of one frame has no sending time to tell: only its size and the time to it.
for (const [name, f] of Object.entries(figures)) {
  const sending =
    f.bytes < 1e6 ? "" : `; first to last byte ${spread(f.sending, " ms", 0)}, ${spread(f.rate, " MB/s", 0)}`;
  console.log(`${name}: ${(f.bytes / 1e6).toFixed(1)} MB; to the first byte ${spread(f.work, " ms", 0)}${sending}`);
}
