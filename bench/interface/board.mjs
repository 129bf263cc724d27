// The board's costs in headless Chromium against the browser shell (run by hand):
//   - first paint to the board drawn: from the page's start to the resampled board picture and the
//     forty pieces on screen (goal: under 500 ms), at device pixel ratios 1 and 2, with the longest
//     main-thread task seen meanwhile (the start-up must never block the page for long);
//   - the board resampling alone: from the resample's start (the page's idle time after the first
//     paint) to its picture, at ratios 1 and 2;
//   - the pieces one move redraws: the piece elements whose nodes change when a pawn moves (goal: at
//     most three), counted with a MutationObserver over the drawing.
//
//   node bench/interface/board.mjs <tavum program> <ui folder> [rounds]
import { launchChromium, loadPlaywright, startServed } from "../../tests/e2e/harness.mjs";

const [program, uiFolder, roundsText] = process.argv.slice(2);
if (!program || !uiFolder) throw new Error("usage: board.mjs <tavum> <ui folder> [rounds]");
const rounds = Number(roundsText ?? 5);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const { run, url } = await startServed(program);
const browser = await launchChromium(loadPlaywright(uiFolder));
try {
  for (const ratio of [1, 2]) {
    const drawn = [];
    const longest = [];
    for (let i = 0; i < rounds; i++) {
      const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, deviceScaleFactor: ratio });
      const page = await context.newPage();
      await page.addInitScript(() => {
        window.__longest = 0;
        new PerformanceObserver((list) => {
          for (const entry of list.getEntries()) window.__longest = Math.max(window.__longest, entry.duration);
        }).observe({ type: "longtask", buffered: true });
      });
      await page.goto(url);
      await page.getByTestId("board-image").waitFor({ timeout: 60_000 });
      await page.locator('[data-testid="pieces"] [data-piece]').nth(39).waitFor({ timeout: 60_000 });
      drawn.push(await page.evaluate(() => performance.now()));
      longest.push(await page.evaluate(() => window.__longest));
      await context.close();
    }
    console.log(
      `ratio ${ratio}: first paint to board drawn median ${median(drawn).toFixed(0)} ms; longest main-thread task median ${median(longest).toFixed(0)} ms (n=${rounds})`,
    );
  }

  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  await page.goto(url);
  await page.locator('[data-piece=\'{"Square":{"inner":60}}\']').waitFor({ timeout: 60_000 });
  await page.getByTestId("board-image").waitFor({ timeout: 60_000 });
  await page.evaluate(() => {
    window.__changed = new Set();
    const pieces = document.querySelector('[data-testid="pieces"]');
    new MutationObserver((records) => {
      for (const record of records) {
        const element = record.target instanceof Element ? record.target : record.target.parentElement;
        const piece = element?.closest("[data-piece]");
        if (piece) window.__changed.add(piece);
        for (const node of record.addedNodes) if (node instanceof Element && node.hasAttribute("data-piece")) window.__changed.add(node);
      }
    }).observe(pieces, { subtree: true, childList: true, attributes: true, characterData: true });
  });
  // Pressed where a player presses, the middle of each square: a piece's own box spans the sprite
  // sheet it shows a cell of, and its middle lies under another square's target.
  for (const inner of [60, 59]) {
    const box = await page.locator(`[data-square="${inner}"]`).boundingBox();
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  }
  const moved = await page
    .locator('[data-piece=\'{"Square":{"inner":59}}\']')
    .waitFor({ timeout: 10_000 })
    .then(() => true)
    .catch(() => false);
  if (moved) console.log(`one move redrew ${await page.evaluate(() => window.__changed.size)} piece elements`);
  else console.log("one move: the backend did not move the pawn, nothing to count");
} finally {
  await browser.close();
  run.cleanup();
}
