// Where a step's work in the page goes (run by hand, beside long_records.mjs): the interface built
// without minifying (so that components and functions keep their names) stands in for the program's
// own script, then on a 200-ply record, on one of about ten thousand nodes, and on that one with the
// diagram and the graph shown, per step by key:
//   - the components React rendered (a component shown whose output did not change is rendered for
//     nothing), counted over the steps, with what changed for each;
//   - the page's main-thread time by function (a sampling profile of the steps, self time), the
//     largest first, React's commit by function, and the stages of a step with what they call;
//   - the main thread's work by kind (script, style, layout, painting), from a trace.
// STEP_WORK_TRACE=<path prefix> keeps each record's trace; STEP_WORK_CATEGORIES=<a,b> traces other
// categories (e.g. disabled-by-default-devtools.timeline.invalidationTracking: what made the page
// restyle, lay out or draw again).
//
//   node bench/interface/step_work.mjs <tavum program> <ui folder> [steps]
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { callBackend, launchChromium, loadPlaywright, startServed } from "../../tests/e2e/harness.mjs";
import { shuffleKif, tenThousandNodes } from "../../tests/e2e/long_record_text.mjs";

const [program, uiFolder, stepsText] = process.argv.slice(2);
if (!program || !uiFolder) throw new Error("usage: step_work.mjs <tavum> <ui folder> [steps]");
const steps = Number(stepsText ?? 40);

const folder = mkdtempSync(join(tmpdir(), "tavum-step-work-"));
const dist = join(folder, "dist");
execFileSync("npx", ["vite", "build", "--minify", "false", "--outDir", dist, "--emptyOutDir", "--logLevel", "warn"], {
  cwd: resolve(uiFolder),
  stdio: "inherit",
});
const builtAssets = new Set(readdirSync(join(dist, "assets")));
const script = readFileSync(join(dist, "assets", [...builtAssets].find((name) => /^index-.*\.js$/.test(name))));

// The program's page asks for its entry script by the program's own name; the entry built here then
// asks for the parts it loads later (the interface, its dialogs, their styles) by this build's names,
// which only this folder has.
async function serveUnminified(route) {
  const name = new URL(route.request().url()).pathname.split("/").pop();
  if (/^index-.*\.js$/.test(name)) return route.fulfill({ body: script, contentType: "text/javascript" });
  if (!builtAssets.has(name)) return route.continue();
  const contentType = name.endsWith(".js") ? "text/javascript" : name.endsWith(".css") ? "text/css" : undefined;
  return route.fulfill({ body: readFileSync(join(dist, "assets", name)), contentType });
}

// In the page, before React loads: the developer tools' hook, which React tells of every commit.
// A component fiber that did work in the commit was rendered; a subtree whose child list is the one
// of the commit before was not visited at all.
function countRenders() {
  const counts = new Map();
  const reasons = new Map();
  window.__renders = counts;
  window.__reasons = reasons;
  window.__countingRenders = false;
  const nameOf = (fiber) => {
    const type = fiber.type;
    if (typeof type === "function") return type.displayName || type.name || "anonymous";
    if (type && typeof type === "object") {
      const inner = type.type ?? type.render;
      return `memo(${inner?.displayName || inner?.name || "anonymous"})`;
    }
    return null;
  };
  const walk = (fiber) => {
    for (let child = fiber; child; child = child.sibling) {
      const name = nameOf(child);
      const mounted = child.alternate === null;
      if (name && (mounted || (child.flags & 1) === 1)) {
        counts.set(name, (counts.get(name) ?? 0) + 1);
        if (!mounted) {
          const old = child.alternate;
          const why = [];
          if (child.memoizedProps !== old.memoizedProps) why.push("props");
          for (let hook = child.memoizedState, before = old.memoizedState, i = 0; hook && before; hook = hook.next, before = before.next, i++) {
            // State, reducers and store subscriptions have a queue; effects and memos have none.
            if (hook.queue && hook.memoizedState !== before.memoizedState) why.push(`hook ${i}`);
          }
          const key = `${name}: ${why.join(", ") || "parent context"}`;
          reasons.set(key, (reasons.get(key) ?? 0) + 1);
        }
      }
      if (child.child && (mounted || child.child !== child.alternate.child)) walk(child.child);
    }
  };
  window.__REACT_DEVTOOLS_GLOBAL_HOOK__ = {
    supportsFiber: true,
    renderers: new Map(),
    inject: () => 1,
    checkDCE: () => undefined,
    onScheduleFiberRoot: () => undefined,
    onCommitFiberUnmount: () => undefined,
    onPostCommitFiberRoot: () => undefined,
    onCommitFiberRoot: (_id, root) => {
      if (window.__countingRenders && root.current.child) walk(root.current.child);
    },
  };
}

// In the page: `steps` steps by key, each waited for until a frame holds its row.
const step = (page, count) =>
  page.evaluate(async (count) => {
    const current = () => document.querySelector(".move-row[data-current]")?.getAttribute("data-node-id");
    const nextFrame = () => new Promise((resolve) => requestAnimationFrame(resolve));
    for (let i = 0; i < count; i++) {
      const before = current();
      await nextFrame();
      window.dispatchEvent(new KeyboardEvent("keydown", { key: "ArrowRight", bubbles: true }));
      while (current() === before) await nextFrame();
      // The moved piece's glide runs its course before the next press.
      for (let f = 0; f < 15; f++) await nextFrame();
    }
  }, count);

const browser = await launchChromium(loadPlaywright(uiFolder));
try {
  for (const [name, text, panels] of [
    ["200 plies", shuffleKif(200), false],
    ["~10,000 nodes", tenThousandNodes(), false],
    ["~10,000 nodes, the diagram and the graph shown", tenThousandNodes(), true],
  ]) {
    const { run, url } = await startServed(program);
    const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
    await page.addInitScript(countRenders);
    await page.route(/\/assets\/[^/?]+$/, serveUnminified);
    await page.goto(url);
    await page.getByTestId("app-root").waitFor({ timeout: 60_000 });
    if (panels) {
      // The page reads the stored layout as it starts.
      for (const cmd of ["update_graph_expanded", "update_diagram_expanded"]) await callBackend(page, cmd, { expanded: true });
      await page.reload();
      await page.getByTestId("app-root").waitFor({ timeout: 60_000 });
    }
    const path = join(folder, "record.kif");
    writeFileSync(path, text);
    const answer = await callBackend(page, "open_kifu_file", { path });
    if (!answer.resolved) throw new Error(`${name} did not open: ${JSON.stringify(answer.value)}`);
    await page.locator(".move-row").nth(2).waitFor({ timeout: 120_000 });
    await step(page, 5);
    const session = await page.context().newCDPSession(page);
    await session.send("Profiler.enable");
    await session.send("Profiler.setSamplingInterval", { interval: 100 });
    await page.evaluate(() => {
      window.__renders.clear();
      window.__reasons.clear();
      window.__countingRenders = true;
    });
    await browser.startTracing(page, { categories: (process.env.STEP_WORK_CATEGORIES ?? "devtools.timeline").split(",") });
    await session.send("Profiler.start");
    await step(page, steps);
    const { profile } = await session.send("Profiler.stop");
    const trace = JSON.parse((await browser.stopTracing()).toString());
    const renders = await page.evaluate(() => {
      window.__countingRenders = false;
      return {
        counts: [...window.__renders].sort((a, b) => b[1] - a[1]),
        reasons: [...window.__reasons].sort((a, b) => b[1] - a[1]),
      };
    });
    console.log(`${name}, ${steps} steps: components rendered (per step)`);
    for (const [component, count] of renders.counts) console.log(`  ${(count / steps).toFixed(2).padStart(7)}  ${component}`);
    console.log(`${name}: what changed for each (props, or the state of a hook by its place)`);
    for (const [reason, count] of renders.reasons) console.log(`  ${(count / steps).toFixed(2).padStart(7)}  ${reason}`);
    // Self time by function, from the samples' gaps.
    const byId = new Map(profile.nodes.map((node) => [node.id, node]));
    const self = new Map();
    for (let i = 0; i < profile.samples.length; i++) {
      const node = byId.get(profile.samples[i]);
      const { functionName, url: source, lineNumber } = node.callFrame;
      if (functionName === "(idle)" || functionName === "(program)") continue;
      const key = `${functionName || "(anonymous)"} ${source.split("/").pop()}:${lineNumber + 1}`;
      self.set(key, (self.get(key) ?? 0) + (profile.timeDeltas[i] ?? 0) / 1000);
    }
    // Time with callees, of the functions that stand for a stage of a step: the answer's reading, its
    // merge, React's render and commit, and the effects after.
    const parents = new Map();
    for (const node of profile.nodes) for (const child of node.children ?? []) parents.set(child, node.id);
    const stages = ["receive", "readNow", "withSession", "renderRootSync", "commitRoot", "flushPassiveEffects", "ReviewPanel", "BoardView", "MoveList"];
    const inclusive = new Map();
    for (let i = 0; i < profile.samples.length; i++) {
      const seen = new Set();
      for (let id = profile.samples[i]; id !== undefined; id = parents.get(id)) {
        const name = byId.get(id).callFrame.functionName;
        if (stages.includes(name) && !seen.has(name)) {
          seen.add(name);
          inclusive.set(name, (inclusive.get(name) ?? 0) + (profile.timeDeltas[i] ?? 0) / 1000);
        }
      }
    }
    // Within React's commit: where its time goes (self time of the samples under it).
    const underCommit = new Map();
    for (let i = 0; i < profile.samples.length; i++) {
      let inCommit = false;
      for (let id = parents.get(profile.samples[i]); id !== undefined && !inCommit; id = parents.get(id)) {
        inCommit = byId.get(id).callFrame.functionName === "commitRoot";
      }
      if (!inCommit) continue;
      const { functionName, lineNumber } = byId.get(profile.samples[i]).callFrame;
      const key = `${functionName || "(anonymous)"}:${lineNumber + 1}`;
      underCommit.set(key, (underCommit.get(key) ?? 0) + (profile.timeDeltas[i] ?? 0) / 1000);
    }
    console.log(`${name}: React's commit by function (self time, per step)`);
    for (const [key, ms] of [...underCommit].sort((a, b) => b[1] - a[1]).slice(0, 12)) console.log(`  ${(ms / steps).toFixed(3).padStart(7)} ms  ${key}`);
    console.log(`${name}: stages, with what they call (per step)`);
    for (const stage of stages) console.log(`  ${((inclusive.get(stage) ?? 0) / steps).toFixed(3).padStart(7)} ms  ${stage}`);
    const total = [...self.values()].reduce((a, b) => a + b, 0);
    console.log(`${name}: main-thread time by function, ${(total / steps).toFixed(2)} ms a step sampled (self time, per step)`);
    for (const [key, ms] of [...self].sort((a, b) => b[1] - a[1]).slice(0, 30)) {
      console.log(`  ${(ms / steps).toFixed(3).padStart(7)} ms  ${key}`);
    }
    // The page's main thread by the kind of its work (top-level kinds, each event's own duration):
    // script, style, layout, painting and the rest.
    const events = trace.traceEvents ?? trace;
    const main = events.find((e) => e.name === "thread_name" && e.args?.name === "CrRendererMain" && events.some((t) => t.pid === e.pid && t.name === "FunctionCall"));
    if (process.env.STEP_WORK_TRACE) writeFileSync(`${process.env.STEP_WORK_TRACE}-${name.replace(/\W+/g, "")}.json`, JSON.stringify(events));
    const kinds = new Map();
    for (const e of events) {
      if (!main || e.pid !== main.pid || e.tid !== main.tid || e.ph !== "X" || !e.dur) continue;
      if (!["FunctionCall", "EventDispatch", "TimerFire", "FireAnimationFrame", "UpdateLayoutTree", "Layout", "Paint", "PrePaint", "Layerize", "UpdateLayer", "Commit", "HitTest", "ParseHTML", "MajorGC", "MinorGC"].includes(e.name)) continue;
      kinds.set(e.name, (kinds.get(e.name) ?? 0) + e.dur / 1000);
    }
    console.log(`${name}: main-thread work by kind (per step, events may nest)`);
    for (const [kind, ms] of [...kinds].sort((a, b) => b[1] - a[1])) console.log(`  ${(ms / steps).toFixed(3).padStart(7)} ms  ${kind}`);
    await session.detach();
    await page.close();
    run.cleanup();
  }
} finally {
  await browser.close();
  rmSync(folder, { recursive: true, force: true });
}
