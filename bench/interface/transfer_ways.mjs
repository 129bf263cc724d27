// How fast Chromium takes a long answer into the page, by the way it is sent: WebSocket messages
// as text or as binary (an ArrayBuffer decoded with TextDecoder) at a few piece sizes, and one HTTP
// response read with `text()`. A Node server on the loopback address (the `ws` package) sends the
// same 35 MB of JSON text each way; the page keeps every piece as a string, as the bridge does, and
// reports the time from its request to the last piece taken and the longest task it ran meanwhile
// (the Long Tasks API; a task under 50 ms is not reported, so 0 means none over 50 ms).
//
//   node bench/interface/transfer_ways.mjs <ui folder> [runs] [megabytes]
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { join, resolve } from "node:path";
import { launchChromium, loadPlaywright } from "../../tests/e2e/harness.mjs";

const [uiFolder, runsText = "5", megabytesText = "35"] = process.argv.slice(2);
if (!uiFolder) throw new Error("usage: transfer_ways.mjs <ui folder> [runs] [megabytes]");
const runs = Number(runsText);
const { WebSocketServer } = createRequire(join(resolve(uiFolder), "package.json"))("ws");

// JSON text of about the asked size, with some non-ASCII (the move list's notation is Japanese), so
// that decoding is not the ASCII fast path alone.
function answerText(bytes) {
  const item = '{"ply":123,"move":"▲７六歩(77)","time":"0:01","comment":"","branches":[]},';
  const count = Math.ceil(bytes / Buffer.byteLength(item));
  return `{"items":[${item.repeat(count).slice(0, -1)}]}`;
}
const text = Buffer.from(answerText(Number(megabytesText) * 1e6));

// Cut at character boundaries, as the shell cuts its pieces.
function pieces(size) {
  const out = [];
  for (let at = 0; at < text.length; ) {
    let end = Math.min(text.length, at + size);
    while (end < text.length && (text[end] & 0xc0) === 0x80) end--;
    out.push(text.subarray(at, end));
    at = end;
  }
  return out;
}

const page = `<!doctype html><meta charset="utf-8"><script>
window.longest = 0;
new PerformanceObserver((list) => {
  for (const entry of list.getEntries()) window.longest = Math.max(window.longest, entry.duration);
}).observe({ type: "longtask", buffered: true });
window.receive = (way) => new Promise((done) => {
  window.longest = 0;
  const started = performance.now();
  const kept = [];
  // The long tasks are reported a little after they end.
  const finish = () => {
    const ms = performance.now() - started;
    setTimeout(() => done({ ms, longest: window.longest, length: kept.reduce((n, s) => n + s.length, 0) }), 100);
  };
  if (way === "http") {
    fetch("/answer").then((response) => response.text()).then((whole) => { kept.push(whole); finish(); });
    return;
  }
  const socket = new WebSocket("ws://" + location.host + "/" + way);
  socket.binaryType = "arraybuffer";
  const decoder = new TextDecoder();
  socket.onmessage = (event) => {
    if (event.data === "end") { socket.close(); return finish(); }
    kept.push(typeof event.data === "string" ? event.data : decoder.decode(event.data));
  };
});
</script>`;

const server = createServer((request, response) => {
  if (request.url === "/answer") {
    response.writeHead(200, { "content-type": "application/json; charset=utf-8", "content-length": text.length });
    response.end(text);
    return;
  }
  response.writeHead(200, { "content-type": "text/html; charset=utf-8" });
  response.end(page);
});
const sockets = new WebSocketServer({ server, perMessageDeflate: false });
sockets.on("connection", (socket, request) => {
  const [kind, size] = request.url.slice(1).split("-");
  for (const piece of pieces(Number(size))) socket.send(piece, { binary: kind === "binary" });
  socket.send("end");
});
await new Promise((done) => server.listen(0, "127.0.0.1", done));
const address = `http://127.0.0.1:${server.address().port}/`;

const ways = ["text-65536", "text-262144", "text-1048576", "text-4194304", "binary-65536", "binary-262144", "binary-1048576", "binary-4194304", "http"];
const figures = Object.fromEntries(ways.map((way) => [way, { rate: [], longest: [] }]));
const browser = await launchChromium(loadPlaywright(uiFolder));
try {
  const tab = await browser.newPage();
  await tab.goto(address);
  for (let run = 0; run < runs; run++) {
    for (const way of ways) {
      const got = await tab.evaluate((w) => window.receive(w), way);
      if (got.length === 0) throw new Error(`${way}: nothing arrived`);
      figures[way].rate.push(text.length / 1e6 / (got.ms / 1000));
      figures[way].longest.push(got.longest);
    }
  }
} finally {
  await browser.close();
  server.close();
  sockets.close();
}
const spread = (values, digits = 0) => {
  const s = [...values].sort((a, b) => a - b);
  return `${s[Math.floor(s.length / 2)].toFixed(digits)} [${s[0].toFixed(digits)}–${s[s.length - 1].toFixed(digits)}]`;
};
console.log(`${(text.length / 1e6).toFixed(1)} MB, ${runs} runs each, median [min–max]`);
for (const way of ways) {
  const label = way === "http" ? "HTTP response, text()" : `${way.split("-")[0]} messages of ${Number(way.split("-")[1]) / 1024} KiB`;
  console.log(`${label}: ${spread(figures[way].rate)} MB/s, longest task ${spread(figures[way].longest)} ms`);
}
