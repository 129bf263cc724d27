// The interface's latencies in headless Chromium against the browser shell (run by hand):
//   - a getter's round trip from the page: get_file_snapshot and get_snapshot over the page's
//     WebSocket, from sending the call to its answer;
//   - a backend event to the store: "state-updated-event" naming File arrives at the page, the page
//     refetches the file slice and the title bar shows the new file name, so the figure includes the
//     store update and React's render (the goal: p99 under 20 ms), and separately its part inside the
//     page, from the refetch's answer to the title bar. The events and the changed answers are put
//     into the page's socket by the benchmark (a proxy, which adds its own hops to the refetch);
//     everything inside the page is the real code.
//
//   node bench/interface/round_trip.mjs <tavum program> <ui folder> [rounds]
import { launchChromium, loadPlaywright, startServed } from "../../tests/e2e/harness.mjs";

const [program, uiFolder, roundsText] = process.argv.slice(2);
if (!program || !uiFolder) throw new Error("usage: round_trip.mjs <tavum> <ui folder> [rounds]");
const rounds = Number(roundsText ?? 300);

function percentiles(samples) {
  const sorted = [...samples].sort((a, b) => a - b);
  const at = (p) => sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
  return `p50 ${at(50).toFixed(2)} ms, p99 ${at(99).toFixed(2)} ms (n=${sorted.length})`;
}

const { run, url } = await startServed(program);
const browser = await launchChromium(loadPlaywright(uiFolder));
try {
  // Round trips on a page of its own, straight to the shell.
  const plain = await browser.newPage();
  await plain.goto(url);
  await plain.getByTestId("app-root").waitFor({ timeout: 60_000 });
  for (const getter of ["get_file_snapshot", "get_snapshot"]) {
    const samples = await plain.evaluate(
      async ({ getter, rounds }) => {
        const socket = new WebSocket(`ws://${location.host}/ws`);
        await new Promise((resolve) => socket.addEventListener("open", resolve));
        const times = [];
        for (let id = 1; id <= rounds; id++) {
          const started = performance.now();
          const answered = new Promise((resolve) =>
            socket.addEventListener("message", function on(event) {
              if (JSON.parse(event.data).id === id) {
                socket.removeEventListener("message", on);
                resolve();
              }
            }),
          );
          socket.send(JSON.stringify({ id, cmd: getter, args: {} }));
          await answered;
          times.push(performance.now() - started);
        }
        socket.close();
        return times;
      },
      { getter, rounds },
    );
    console.log(`browser shell, ${getter} round trip: ${percentiles(samples.slice(10))}`);
  }

  await plain.close();

  const page = await browser.newPage();
  // The page's socket, as the benchmark's handle: answers of get_file_snapshot carry the file name
  // of the round that asked for it.
  let pageSocket;
  let fileName = null;
  await page.routeWebSocket(/\/ws$/, (ws) => {
    pageSocket = ws;
    const server = ws.connectToServer();
    const fileCalls = new Set();
    ws.onMessage((message) => {
      const call = JSON.parse(message);
      if (call.cmd === "get_file_snapshot") fileCalls.add(call.id);
      server.send(message);
    });
    server.onMessage((message) => {
      const answer = JSON.parse(message);
      if (fileName !== null && fileCalls.delete(answer.id) && answer.resolved) {
        answer.value = { ...answer.value, current: `/bench/${fileName}` };
        ws.send(JSON.stringify(answer));
      } else {
        ws.send(message);
      }
    });
  });
  await page.addInitScript(() => {
    // When each event message reaches the page, before the interface sees it.
    // ... and when the answer of each file refetch does.
    window.__eventArrivals = [];
    window.__fileAnswers = [];
    const fileCalls = new Set();
    const Native = window.WebSocket;
    window.WebSocket = class extends Native {
      constructor(...args) {
        super(...args);
        super.addEventListener("message", (event) => {
          // A long answer's pieces (binary) are neither events nor file answers.
          if (typeof event.data !== "string") return;
          const text = event.data;
          if (text.startsWith('{"event"')) window.__eventArrivals.push(performance.now());
          else if (fileCalls.delete(JSON.parse(text).id)) window.__fileAnswers.push(performance.now());
        });
      }
      send(text) {
        const call = JSON.parse(text);
        if (call.cmd === "get_file_snapshot") fileCalls.add(call.id);
        super.send(text);
      }
    };
  });
  await page.goto(url);
  await page.getByTestId("app-root").waitFor({ timeout: 60_000 });

  const latencies = [];
  for (let i = 0; i < Math.min(rounds, 200); i++) {
    fileName = `round-${i}.kif`;
    const shown = page.evaluate(
      (name) =>
        new Promise((resolve) => {
          const title = document.querySelector('[data-testid="titlebar-title"]');
          const observer = new MutationObserver(() => {
            if (title.textContent === name) {
              observer.disconnect();
              const now = performance.now();
              resolve([now - window.__eventArrivals.at(-1), now - window.__fileAnswers.at(-1)]);
            }
          });
          observer.observe(title, { childList: true, characterData: true, subtree: true });
        }),
      fileName,
    );
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve)));
    pageSocket.send(JSON.stringify({ event: "state-updated-event", payload: { updates: ["File"] } }));
    latencies.push(await shown);
  }
  const measured = latencies.slice(10);
  console.log(`Chromium, event to store and title bar: ${percentiles(measured.map(([whole]) => whole))}`);
  console.log(`  of which the refetch's answer to the title bar: ${percentiles(measured.map(([, tail]) => tail))}`);
  console.log("  (the refetch travels through the benchmark's socket proxy, which the shell's own socket does not)");
} finally {
  await browser.close();
  run.cleanup();
}
