// The explorer pane with a large working folder in headless Chromium against the browser shell
// (run by hand): 5,000 record files in 200 folders, every folder expanded. The benchmark puts an
// explorer event into the page's socket and answers the page's refetch with that tree. The first
// figure is the time inside the page from the refetch's answer to the new tree's rows in view, so
// it covers the store update, the sorting, the flattening into rows and React's render (the goal:
// under 200 ms); the second is a jump to the bottom of the tree, from the scroll to the last row
// drawn. Only the rows in view are in the document, so neither grows with the tree.
//
//   node bench/interface/explorer_render.mjs <tavum program> <ui folder> [rounds]
import { launchChromium, loadPlaywright, startServed } from "../../tests/e2e/harness.mjs";

const [program, uiFolder, roundsText] = process.argv.slice(2);
if (!program || !uiFolder) throw new Error("usage: explorer_render.mjs <tavum> <ui folder> [rounds]");
const rounds = Number(roundsText ?? 10);
const FOLDERS = 200;
const FILES_PER_FOLDER = 25;

// Numbers padded, so that the names sort as the numbers do and the last row is the last file.
const pad = (n, width) => String(n).padStart(width, "0");
const folderName = (round, f) => `folder-${round}-${pad(f, 3)}`;
const fileName = (i) => `game-${pad(i, 2)}.kif`;

function bigTree(round) {
  const root = "/bench/records";
  const folders = [];
  for (let f = 0; f < FOLDERS; f++) {
    const path = `${root}/${folderName(round, f)}`;
    const children = [];
    for (let i = 0; i < FILES_PER_FOLDER; i++) {
      const name = fileName(i);
      children.push({ name, path: `${path}/${name}`, is_dir: false, is_expanded: false, modified_at: 1700000000 + i, children: [] });
    }
    folders.push({ name: folderName(round, f), path, is_dir: true, is_expanded: true, modified_at: 1700000000, children });
  }
  return {
    root,
    tree: { root: { name: "records", path: root, is_dir: true, is_expanded: true, modified_at: 0, children: folders } },
    filter: { enabled: false, date_start: null, date_end: null },
    scan_state: "Idle",
    display_mode: "All",
    sort_type: "NameAsc",
  };
}

const { run, url } = await startServed(program);
const browser = await launchChromium(loadPlaywright(uiFolder));
try {
  const page = await browser.newPage({ viewport: { width: 1600, height: 1000 } });
  let pageSocket;
  let round = -1;
  await page.routeWebSocket(/\/ws$/, (ws) => {
    pageSocket = ws;
    const server = ws.connectToServer();
    ws.onMessage((message) => {
      const call = JSON.parse(message);
      if (call.cmd === "get_explorer_snapshot" && round >= 0) {
        ws.send(JSON.stringify({ id: call.id, resolved: true, value: bigTree(round) }));
        return;
      }
      server.send(message);
    });
    server.onMessage((message) => ws.send(message));
  });
  await page.addInitScript(() => {
    window.__explorerAnswers = [];
    const Native = window.WebSocket;
    window.WebSocket = class extends Native {
      constructor(...args) {
        super(...args);
        super.addEventListener("message", (event) => {
          if (String(event.data).includes('"/bench/records"')) window.__explorerAnswers.push(performance.now());
        });
      }
    };
  });
  await page.goto(url);
  await page.getByTestId("app-root").waitFor({ timeout: 60_000 });

  // Resolves with the time from `since()` to the moment the row with `path` is in the document.
  const rowShown = (path, since) =>
    page.evaluate(
      ({ path, since }) =>
        new Promise((resolve) => {
          const start = since === "answer" ? () => window.__explorerAnswers.at(-1) : () => window.__scrolledAt;
          const done = () => document.querySelector(`[data-path="${path}"]`);
          const observer = new MutationObserver(() => {
            if (done()) {
              observer.disconnect();
              resolve(performance.now() - start());
            }
          });
          observer.observe(document.body, { childList: true, subtree: true });
        }),
      { path, since },
    );

  const shown = [];
  const scrolled = [];
  for (round = 0; round < rounds; round++) {
    const first = `/bench/records/${folderName(round, 0)}`;
    const arrived = rowShown(first, "answer");
    pageSocket.send(JSON.stringify({ event: "state-updated-event", payload: { updates: ["Explorer"] } }));
    shown.push(await arrived);
    const last = `/bench/records/${folderName(round, FOLDERS - 1)}/${fileName(FILES_PER_FOLDER - 1)}`;
    const bottom = rowShown(last, "scroll");
    await page.evaluate(() => {
      const tree = document.querySelector('[data-testid="explorer-tree"]');
      window.__scrolledAt = performance.now();
      tree.scrollTop = tree.scrollHeight;
    });
    scrolled.push(await bottom);
    await page.evaluate(() => {
      document.querySelector('[data-testid="explorer-tree"]').scrollTop = 0;
    });
  }
  const rows = await page.locator(".explorer-row").count();
  const summary = (samples) => {
    const sorted = [...samples].sort((a, b) => a - b);
    return `median ${sorted[Math.floor(sorted.length / 2)].toFixed(1)} ms, worst ${sorted.at(-1).toFixed(1)} ms (n=${sorted.length})`;
  };
  console.log(`explorer pane, ${FOLDERS * FILES_PER_FOLDER} files in ${FOLDERS} folders, all expanded (${rows} rows in the document):`);
  console.log(`  snapshot to rendered: ${summary(shown)}`);
  console.log(`  jump to the bottom:   ${summary(scrolled)}`);
} finally {
  await browser.close();
  run.cleanup();
}
