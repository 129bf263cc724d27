// The review panel's cost during a review in headless Chromium against the browser shell (run by
// hand): the scripted fake engine, registered as a profile, answers "go infinite" with 20 info
// lines a second, and for a window of seconds the benchmark counts
//   - the review panel's renders per second (React commits in which the panel's function ran, read
//     from the commit hook React offers its developer tools; the panel's fiber is found from its
//     element);
//   - the panel's DOM updates per second (MutationObserver batches inside the panel);
//   - the page's session refetches per second (calls of get_session_snapshot and
//     get_review_progress_snapshot, counted on the page's socket);
//   - the page's main-thread CPU: task time over wall time (Chrome's Performance metrics), and the
//     same for an idle window with no review, for comparison.
// The throttles bound the renders: the backend publishes the review at most every 100 ms, the page
// refetches a session at most once per 80 ms, and the status clock ticks every 100 ms, so a panel
// that renders only for those does about 20 renders a second at most, however fast the engine talks.
//
//   node bench/interface/review_panel.mjs <tavum program> <ui folder> <fake engine program> [seconds]
import { mkdtempSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { callBackend, launchChromium, loadPlaywright, startServed, until } from "../../tests/e2e/harness.mjs";

const [program, uiFolder, fakeEngine, secondsText] = process.argv.slice(2);
if (!program || !uiFolder || !fakeEngine) throw new Error("usage: review_panel.mjs <tavum> <ui folder> <fake engine> [seconds]");
const seconds = Number(secondsText ?? 10);

// 20 info lines a second once the search starts, each a little deeper into the search than the
// last, for a minute; "stop" is never read, so the review's stop ends the engine the hard way,
// which is fine here.
const folder = mkdtempSync(join(tmpdir(), "tavum-review-bench-"));
symlinkSync(resolve(fakeEngine), join(folder, "engine"));
const infoLines = Array.from({ length: 1200 }, (_, i) => {
  const nodes = 50_000 * (i + 1);
  return `send info depth ${4 + Math.floor(i / 40)} score cp ${30 + (i % 17)} nodes ${nodes} nps 1000000 time ${50 * (i + 1)} multipv 1 pv 7g7f 3c3d 2g2f 8c8d 2f2e\nsleep 50\n`;
});
writeFileSync(
  join(folder, "script.txt"),
  "expect usi\nsend id name Chatter\nsend usiok\nawait isready\nsend readyok\nawait go infinite\n" + infoLines.join(""),
);

const { run, url } = await startServed(program);
const browser = await launchChromium(loadPlaywright(uiFolder));
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 860 } });
  // Counters, installed before the page's script: the developer-tools hook React looks for at load.
  await page.addInitScript(() => {
    const counts = { renders: 0, commits: 0, mutations: 0 };
    window.__reviewBench = counts;
    let lastPanelFiber = null;
    const panelFiber = () => {
      const element = document.querySelector('[data-testid="review-panel"]');
      if (!element) return null;
      const key = Object.keys(element).find((name) => name.startsWith("__reactFiber$"));
      return key ? element[key].return : null;
    };
    // Of the fiber and its alternate, the one in the committed tree reaches the root's current.
    const inTree = (fiber, root) => {
      let node = fiber;
      while (node.return) node = node.return;
      return node === root.current;
    };
    const PERFORMED_WORK = 1;
    window.__REACT_DEVTOOLS_GLOBAL_HOOK__ = {
      isDisabled: false,
      supportsFiber: true,
      renderers: new Map(),
      inject(renderer) {
        this.renderers.set(1, renderer);
        return 1;
      },
      checkDCE() {},
      onScheduleFiberRoot() {},
      onCommitFiberUnmount() {},
      onPostCommitFiberRoot() {},
      onCommitFiberRoot(_id, root) {
        counts.commits++;
        const found = panelFiber();
        if (!found) return;
        const current = inTree(found, root) ? found : found.alternate;
        // A fiber left alone by a commit stays the same object; one that was rendered is new, and
        // carries the flag when its function ran rather than bailed out.
        if (current && current !== lastPanelFiber && (current.flags & PERFORMED_WORK) !== 0) counts.renders++;
        lastPanelFiber = current;
      },
    };
    const observe = () => {
      const element = document.querySelector('[data-testid="review-panel"]');
      if (!element) return requestAnimationFrame(observe);
      new MutationObserver(() => counts.mutations++).observe(element, {
        subtree: true,
        childList: true,
        attributes: true,
        characterData: true,
      });
    };
    requestAnimationFrame(observe);
  });
  let refetches = 0;
  await page.routeWebSocket(/\/ws$/, (ws) => {
    const server = ws.connectToServer();
    ws.onMessage((message) => {
      const { cmd } = JSON.parse(message);
      if (cmd === "get_session_snapshot" || cmd === "get_review_progress_snapshot") refetches++;
      server.send(message);
    });
  });
  await page.goto(url);
  const panel = page.getByTestId("review-panel");
  await panel.waitFor({ timeout: 60_000 });
  const ok = async (cmd, args = {}) => {
    const answer = await callBackend(page, cmd, args);
    if (!answer.resolved) throw new Error(`${cmd} was refused: ${JSON.stringify(answer.value)}`);
    return answer.value;
  };
  const id = await ok("add_engine_profile");
  await ok("update_engine_profile_path", { id, path: join(folder, "engine") });
  const name = (await ok("get_engine_profiles_snapshot")).profiles.find((profile) => profile.id === id).name;
  await panel.locator("select[aria-label=エンジン]").selectOption(name);
  const review = panel.getByRole("button", { name: "検討", exact: true });
  await until(async () => review.isEnabled(), "the scripted engine ready");


  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Performance.enable");
  // Main-thread seconds so far: all tasks, and of them script, style and layout.
  const cpu = async () => {
    const metrics = (await cdp.send("Performance.getMetrics")).metrics;
    const of = (name) => metrics.find((m) => m.name === name).value;
    return { task: of("TaskDuration"), script: of("ScriptDuration"), style: of("RecalcStyleDuration"), layout: of("LayoutDuration") };
  };
  // One window of the given length: the counters' and the CPU's growth over it, per second.
  const measure = async () => {
    const before = { ...(await page.evaluate(() => window.__reviewBench)), refetches, ...(await cpu()), at: Date.now() };
    await page.waitForTimeout(seconds * 1000);
    const after = { ...(await page.evaluate(() => window.__reviewBench)), refetches, ...(await cpu()), at: Date.now() };
    const wall = (after.at - before.at) / 1000;
    const rate = (key) => ((after[key] - before[key]) / wall).toFixed(1);
    const share = (key) => (((after[key] - before[key]) / wall) * 100).toFixed(1);
    return `panel renders ${rate("renders")}/s, React commits ${rate("commits")}/s, panel DOM updates ${rate("mutations")}/s, ` +
      `session refetches ${rate("refetches")}/s, main-thread CPU ${share("task")} % (script ${share("script")} %, ` +
      `style ${share("style")} %, layout ${share("layout")} %) over ${wall.toFixed(1)} s`;
  };

  console.log(`idle, no review: ${await measure()}`);
  await review.click();
  await until(async () => (await panel.getByTestId("pv-row").count()) > 0, "the first candidate row");
  console.log(`review fed 20 info lines/s: ${await measure()}`);
  await panel.getByRole("button", { name: "停止", exact: true }).click();
} finally {
  await browser.close();
  run.cleanup();
  rmSync(folder, { recursive: true, force: true });
}
