// Long records in headless Chromium against the browser shell (run by hand), five runs of each:
//   - one step by key on a 200-ply record and on one of about ten thousand nodes, from the press to
//     the new current row on the screen ("painted"). A player's press lands at any moment of a
//     frame, so the presses are spread over the frame's interval (each a different part of a frame
//     after a frame's start). The new row is on the screen when the display shows the first frame
//     that holds it: a trace of Chromium records when its display showed each frame
//     ("Display::FrameDisplayed"), and the step is timed to the first display after the page handed
//     that frame to the compositor (its main-thread commit). The trace costs the page a little. Also
//     the end of the frame that drew it ("drawn", its main-thread work done, before it is
//     composited and shown), and, to compare with the figures of earlier rounds, the old measure
//     ("painted from a frame's start"): the press made at the start of a frame and timed to the
//     frame after the one that shows the change (reading the clock in its callbacks), which is at
//     least two frames, 33 ms at 60 frames a second, however fast the step;
//   - the next-move key held for 100 moves (a key repeat of 30 a second) on the ten-thousand-node
//     record: how many of the 100 positions were painted, and how long after the last key press
//     the hundredth was;
//   - the session snapshot refetched after a change that keeps the move list (a square selected),
//     from sending the call to its answer rebuilt (asked as the page asks it, told as a difference
//     from the answer before), and a parse of the whole apart;
//   - opening a 100,000-ply record: from the call to its rows painted, and the page's longest task;
//     where that time went (the backend's answer to the call, the session snapshot's first and last
//     piece reaching the page); then steps on it, painted (the old measure), and the longest task
//     while stepping (a task under 50 ms is not reported, so 0 means none longer);
//   - beside the steps, a page that does no work measured the same way: the least a step can show
//     in this browser (a press waits for the next frame, which is then drawn and shown).
//
//   node bench/interface/long_records.mjs <tavum program> <ui folder> [runs]
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { callBackend, launchChromium, loadPlaywright, startServed } from "../../tests/e2e/harness.mjs";
import { shuffleKif, tenThousandNodes } from "../../tests/e2e/long_record_text.mjs";

const [program, uiFolder, runsText] = process.argv.slice(2);
if (!program || !uiFolder) throw new Error("usage: long_records.mjs <tavum> <ui folder> [runs]");
const runs = Number(runsText ?? 5);
const STEPS = 40;

const at = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
const sorted = (samples) => [...samples].sort((a, b) => a - b);
// Median [min–max] of one figure over the runs.
const spread = (values, unit, digits = 1) => {
  const s = sorted(values);
  return `${at(s, 50).toFixed(digits)}${unit} [${s[0].toFixed(digits)}–${s[s.length - 1].toFixed(digits)}]`;
};

const folder = mkdtempSync(join(tmpdir(), "tavum-long-bench-"));
const browser = await launchChromium(loadPlaywright(uiFolder));

// In the page: watches the longest task from now on.
const watchLongTasks = (page) =>
  page.evaluate(() => {
    window.__longest = 0;
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) window.__longest = Math.max(window.__longest, entry.duration);
    }).observe({ type: "longtask", buffered: false });
  });

// In the page, before its own script: each message's arrival on any of its sockets (the time, the
// size, and the head of a text), recorded before the page's own listeners see it.
function recordArrivals() {
  const Native = window.WebSocket;
  window.__arrivals = [];
  window.WebSocket = class extends Native {
    constructor(...args) {
      super(...args);
      this.addEventListener("message", ({ data }) => {
        const text = typeof data === "string";
        window.__arrivals.push({ at: performance.now(), bytes: text ? data.length : data.byteLength, head: text ? data.slice(0, 40) : "" });
      });
    }
  };
}

// Opens the record through the page's backend and answers the time from the call to its rows
// painted; with `parts`, also where that time went: the backend's answer to the call, and the
// session snapshot the page then fetched, from its first long message to its last (each a piece of
// it). Only the long open is watched so: the steps' pages run as the program's own.
async function opened(name, text, { parts: watched = false } = {}) {
  const { run, url } = await startServed(program);
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  if (watched) await page.addInitScript(recordArrivals);
  await page.goto(url);
  await page.getByTestId("app-root").waitFor({ timeout: 60_000 });
  const path = join(folder, `${name}.kif`);
  writeFileSync(path, text);
  await watchLongTasks(page);
  const calledAt = await page.evaluate(() => performance.now());
  const started = Date.now();
  const answer = await callBackend(page, "open_kifu_file", { path });
  if (!answer.resolved) throw new Error(`${name} did not open: ${JSON.stringify(answer.value)}`);
  await page.locator(".move-row").nth(2).waitFor({ timeout: 120_000 });
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  const openMs = Date.now() - started;
  const longest = await page.evaluate(() => window.__longest);
  if (!watched) return { run, page, openMs, longest };
  const arrivals = (await page.evaluate(() => window.__arrivals)).filter((arrival) => arrival.at >= calledAt);
  // The call's socket is the harness's own, and its answer is the one of id 1 after the call.
  const answered = arrivals.find((arrival) => arrival.head.startsWith('{"id":1,"resolved"'));
  const pieces = arrivals.filter((arrival) => arrival.bytes > 64 * 1024);
  const parts = {
    answeredMs: answered ? answered.at - calledAt : NaN,
    firstPieceMs: pieces.length ? pieces[0].at - calledAt : NaN,
    lastPieceMs: pieces.length ? pieces[pieces.length - 1].at - calledAt : NaN,
    megabytes: pieces.reduce((sum, piece) => sum + piece.bytes, 0) / 1e6,
  };
  return { run, page, openMs, longest, parts };
}

// A page that does no work: its key handler moves the current row itself (no backend, no framework),
// measured as a step is. Whatever a step takes beyond it is the step's own work; what it takes is the
// least any step can show here (a press waits for the next frame, which is then drawn and shown).
async function idlePage() {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  const rows = Array.from({ length: 200 }, (_, i) => `<div class="move-row" data-node-id="n${i}">${i}</div>`).join("");
  // The current row is highlighted, as the move list's is: a change the next frame must draw (all the
  // rows in view, in ten columns).
  await page.setContent(`<!doctype html><style>
    .move-list { display: grid; grid-template-columns: repeat(10, 1fr); }
    .move-row[data-current] { background: #cde; }
  </style>
    <body><div class="move-list">${rows}</div><script>
    const rows = document.querySelectorAll(".move-row");
    let at = 0;
    rows[0].setAttribute("data-current", "");
    addEventListener("keydown", (event) => {
      if (event.key !== "ArrowRight" || at + 1 >= rows.length) return;
      rows[at].removeAttribute("data-current");
      rows[++at].setAttribute("data-current", "");
    });
  </script></body>`);
  return page;
}

// In the page: steps by key and answers, per step, the time from the press to the end of the frame
// that drew the change ("drawn"). `spread` presses at spread moments of a frame and marks each press
// and the frame that first holds its change for the trace (see `presentedSteps`); without it, the
// old measure ("painted"): the press at a frame's start, timed to the clock read in the frame after
// the one that shows the change.
const timedSteps = (page, steps, spread = false) =>
  page.evaluate(
    async ({ steps, spread }) => {
      const current = () => document.querySelector(".move-row[data-current]")?.getAttribute("data-node-id");
      const nextFrame = () => new Promise((resolve) => requestAnimationFrame(resolve));
      // A frame's interval, from the frames' own start times.
      const starts = [];
      for (let i = 0; i < 11; i++) starts.push(await nextFrame());
      const interval = (starts[10] - starts[0]) / 10;
      const painted = [];
      const drawn = [];
      for (let i = 0; i < steps; i++) {
        const before = current();
        await nextFrame();
        // The fractional parts of multiples of the golden ratio spread evenly over [0, 1).
        if (spread) await new Promise((resolve) => setTimeout(resolve, ((i * 0.6180339887) % 1) * interval));
        const started = performance.now();
        if (spread) performance.mark("tavum-step-press");
        window.dispatchEvent(new KeyboardEvent("keydown", { key: "ArrowRight", bubbles: true }));
        // What a frame's callbacks see is what that frame draws.
        while (current() === before) await nextFrame();
        if (spread) performance.mark("tavum-step-shown");
        const channel = new MessageChannel();
        const drawnAt = new Promise((resolve) => {
          channel.port1.onmessage = () => resolve(performance.now());
        });
        channel.port2.postMessage(null);
        await nextFrame();
        painted.push(performance.now() - started);
        drawn.push((await drawnAt) - started);
        channel.port1.close();
      }
      return { painted, drawn };
    },
    { steps, spread },
  );

// Steps with presses at spread moments of a frame, traced: per step, from the press to the display
// of the frame that first holds the change (the first frame shown after the page's commit that
// followed the mark of that frame), and "drawn" as above.
async function presentedSteps(page, steps) {
  await browser.startTracing(page, { categories: ["blink.user_timing", "cc", "viz"] });
  let drawn;
  try {
    ({ drawn } = await timedSteps(page, steps, true));
    // The last step's frame is shown after the page's loop has ended.
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 200)));
  } catch (error) {
    await browser.stopTracing();
    throw error;
  }
  const trace = JSON.parse((await browser.stopTracing()).toString());
  const events = trace.traceEvents ?? trace;
  const marks = (name) => events.filter((e) => e.name === name).sort((a, b) => a.ts - b.ts);
  const presses = marks("tavum-step-press");
  const shown = marks("tavum-step-shown");
  // The page's main thread is where its marks were made.
  const renderer = shown[0] ?? presses[0];
  const commits = events
    .filter((e) => e.name === "ProxyMain::BeginMainFrame::commit" && e.pid === renderer?.pid && e.tid === renderer?.tid)
    .map((e) => e.ts + (e.dur ?? 0))
    .sort((a, b) => a - b);
  const displayed = marks("Display::FrameDisplayed").map((e) => e.ts);
  const painted = shown.map((mark, i) => {
    const commit = commits.find((t) => t > mark.ts);
    const display = commit === undefined ? undefined : displayed.find((t) => t > commit);
    if (display === undefined) throw new Error(`step ${i}: no display traced after its frame`);
    return (display - presses[i].ts) / 1000;
  });
  if (painted.length !== steps) throw new Error(`traced ${painted.length} of ${steps} steps`);
  return { painted, drawn };
}

// In the page: 100 presses 33 ms apart; every frame notes the current row's move number.
const heldKey = (page, moves) =>
  page.evaluate(async (moves) => {
    const ply = () => Number(document.querySelector(".move-row[data-current] .move-number")?.textContent || 0);
    const start = ply();
    const shown = new Set();
    let lastPress = 0;
    let reached = null;
    let watching = true;
    const watch = () => {
      const now = ply();
      shown.add(now);
      if (now === start + moves && reached === null) reached = performance.now();
      if (watching) requestAnimationFrame(watch);
    };
    requestAnimationFrame(watch);
    for (let i = 0; i < moves; i++) {
      window.dispatchEvent(new KeyboardEvent("keydown", { key: "ArrowRight", bubbles: true, repeat: i > 0 }));
      lastPress = performance.now();
      await new Promise((resolve) => setTimeout(resolve, 33));
    }
    const deadline = performance.now() + 10_000;
    while (reached === null && performance.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 10));
    watching = false;
    let count = 0;
    for (let p = start + 1; p <= start + moves; p++) if (shown.has(p)) count++;
    return { shown: count, catchUp: reached === null ? Infinity : reached - lastPress, end: ply() - start };
  }, moves);

// In the page: get_session_snapshot over a socket of its own, asked as the page asks it (told as its
// difference from the answer before): the time to the answer received, to its text rebuilt whole
// (which the page itself no longer does: it places the difference's pieces), and the parse of the
// rebuilt text apart; the sizes of the last answer as sent and as rebuilt.
const refetches = (page, rounds) =>
  page.evaluate(async (rounds) => {
    const socket = new WebSocket(`ws://${location.host}/ws`);
    // A long whole answer's pieces come as binary messages of UTF-8 text, decoded as the bridge does.
    socket.binaryType = "arraybuffer";
    const decoder = new TextDecoder();
    const textOf = (data) => (typeof data === "string" ? data : decoder.decode(data));
    await new Promise((resolve) => socket.addEventListener("open", resolve));
    const answers = [];
    const received = [];
    const parses = [];
    let sent = 0;
    let bytes = 0;
    let base = null;
    for (let id = 1; id <= rounds; id++) {
      const started = performance.now();
      // A long whole answer comes in pieces: a head line, then the text.
      const pieces = [];
      const message = await new Promise((resolve) => {
        socket.addEventListener("message", function on(event) {
          const data = textOf(event.data);
          if (!data.startsWith(`{"id":${id},`)) return;
          const piece = data.match(/^\{"id":\d+,"resolved":true,"piece":(\d+),"of":(\d+)\}\n/);
          if (piece) pieces.push(data.slice(piece[0].length));
          if (piece && piece[1] !== piece[2]) return;
          socket.removeEventListener("message", on);
          resolve(data);
        });
        socket.send(JSON.stringify({ id, cmd: "get_session_snapshot", args: {}, delta: 1 }));
      });
      received.push(performance.now() - started);
      const whole = message.match(/^\{"id":\d+,"resolved":true,"value":/);
      const text =
        pieces.length > 0
          ? pieces.join("")
          : whole
            ? message.slice(whole[0].length, -1)
            : JSON.parse(message)
                .delta.parts.map((part) => (typeof part === "string" ? part : base.slice(part[0], part[0] + part[1])))
                .join("");
      base = text;
      answers.push(performance.now() - started);
      const parsing = performance.now();
      JSON.parse(text);
      parses.push(performance.now() - parsing);
      sent = message.length;
      bytes = text.length;
    }
    socket.close();
    return { answers, received, parses, sent, bytes };
  }, rounds);

const figures = {
  ...{ step200: [], step200p95: [], step200drawn: [], step200old: [], step10k: [], step10kp95: [], step10kdrawn: [], step10kdrawnp95: [] },
  ...{ step10kold: [], step10koldp95: [] },
  ...{ shown: [], catchUp: [], refetch: [], received: [], parse: [], open: [], longest: [], openLongest: [], step100k: [] },
  ...{ idleStep: [], openAnswered: [], openFirstPiece: [], openLastPiece: [], openMegabytes: [] },
};
let refetchBytes = 0;
let refetchSent = 0;
try {
  for (let r = 0; r < runs; r++) {
    {
      const page = await idlePage();
      figures.idleStep.push(at(sorted((await presentedSteps(page, STEPS + 5)).painted.slice(5)), 50));
      await page.close();
    }
    {
      const { run, page } = await opened("two-hundred", shuffleKif(200));
      const { painted, drawn } = await presentedSteps(page, STEPS + 5);
      const times = sorted(painted.slice(5));
      figures.step200.push(at(times, 50));
      figures.step200p95.push(at(times, 95));
      figures.step200drawn.push(at(sorted(drawn.slice(5)), 50));
      figures.step200old.push(at(sorted((await timedSteps(page, STEPS + 5)).painted.slice(5)), 50));
      await page.close();
      run.cleanup();
    }
    {
      const { run, page } = await opened("ten-thousand", tenThousandNodes());
      const { painted, drawn } = await presentedSteps(page, STEPS + 5);
      const times = sorted(painted.slice(5));
      figures.step10k.push(at(times, 50));
      figures.step10kp95.push(at(times, 95));
      figures.step10kdrawn.push(at(sorted(drawn.slice(5)), 50));
      figures.step10kdrawnp95.push(at(sorted(drawn.slice(5)), 95));
      const old = sorted((await timedSteps(page, STEPS + 5)).painted.slice(5));
      figures.step10kold.push(at(old, 50));
      figures.step10koldp95.push(at(old, 95));
      const held = await heldKey(page, 100);
      figures.shown.push(held.shown);
      figures.catchUp.push(held.catchUp);
      // A selected square keeps the move list: the refetch that follows it.
      await callBackend(page, "click_square", { square: { Square: { inner: 40 } } });
      const fetched = await refetches(page, 25);
      figures.refetch.push(at(sorted(fetched.answers.slice(5)), 50));
      figures.received.push(at(sorted(fetched.received.slice(5)), 50));
      figures.parse.push(at(sorted(fetched.parses.slice(5)), 50));
      refetchBytes = fetched.bytes;
      refetchSent = fetched.sent;
      await page.close();
      run.cleanup();
    }
    {
      const { run, page, openMs, longest, parts } = await opened("hundred-thousand", shuffleKif(100_000), { parts: true });
      figures.open.push(openMs);
      figures.openAnswered.push(parts.answeredMs);
      figures.openFirstPiece.push(parts.firstPieceMs);
      figures.openLastPiece.push(parts.lastPieceMs);
      figures.openMegabytes.push(parts.megabytes);
      figures.openLongest.push(longest);
      await watchLongTasks(page);
      const { painted } = await timedSteps(page, 12);
      figures.step100k.push(at(sorted(painted.slice(2)), 50));
      figures.longest.push(await page.evaluate(() => window.__longest));
      await page.close();
      run.cleanup();
    }
  }
  console.log(`${runs} runs, median [min–max]:`);
  console.log(`a page that does no work, its step measured the same way: painted p50 ${spread(figures.idleStep, " ms")}`);
  console.log(
    `one step, 200 plies: painted p50 ${spread(figures.step200, " ms")}, p95 ${spread(figures.step200p95, " ms")}; drawn p50 ${spread(figures.step200drawn, " ms")}; painted from a frame's start (the old measure) p50 ${spread(figures.step200old, " ms")}`,
  );
  console.log(
    `one step, ~10,000 nodes: painted p50 ${spread(figures.step10k, " ms")}, p95 ${spread(figures.step10kp95, " ms")}; drawn p50 ${spread(figures.step10kdrawn, " ms")}, p95 ${spread(figures.step10kdrawnp95, " ms")}; painted from a frame's start (the old measure) p50 ${spread(figures.step10kold, " ms")}, p95 ${spread(figures.step10koldp95, " ms")}`,
  );
  console.log(`key held for 100 moves, ~10,000 nodes: ${spread(figures.shown, " shown", 0)}, last shown ${spread(figures.catchUp, " ms")} after the last press`);
  console.log(
    `session snapshot refetch, ~10,000 nodes (${(refetchBytes / 1e6).toFixed(2)} MB, ${(refetchSent / 1e3).toFixed(1)} KB sent): answer received ${spread(figures.received, " ms")}, rebuilt whole ${spread(figures.refetch, " ms")}, whole parse ${spread(figures.parse, " ms")}`,
  );
  console.log(
    `100,000 plies: opened and painted in ${spread(figures.open, " ms", 0)}, longest task while opening ${spread(figures.openLongest, " ms", 0)}; a step painted p50 ${spread(figures.step100k, " ms")}, longest task while stepping ${spread(figures.longest, " ms", 0)}`,
  );
  console.log(
    `100,000 plies, the open's parts from the call: the backend's answer ${spread(figures.openAnswered, " ms", 0)}; the session snapshot (${spread(figures.openMegabytes, " MB")}) from its first piece ${spread(figures.openFirstPiece, " ms", 0)} to its last ${spread(figures.openLastPiece, " ms", 0)}; the rows painted ${spread(figures.open, " ms", 0)}`,
  );
} finally {
  await browser.close();
  rmSync(folder, { recursive: true, force: true });
}
