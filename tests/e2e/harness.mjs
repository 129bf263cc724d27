// Shared helpers of the end-to-end tests: the program under test started in a fresh data folder,
// its output collected, and Debian's Chromium driven through playwright-core.
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

export function fail(message) {
  console.error(`FAIL: ${message}`);
  process.exitCode = 1;
  throw new Error(message);
}

export function check(condition, message) {
  if (!condition) fail(message);
  console.log(`ok - ${message}`);
}

// A journey's one deadline, counted from its start: it only ends a hung run, and nothing here
// measures speed. A journey waits for what it stands for (an element drawn, a line printed, a
// process gone); how long that takes depends on the machine and on how many journeys run beside it
// (ten at once, each with a browser, the program and often an engine, make a step take many times
// its quiet time), so the deadline is as long as ctest's TIMEOUT for the e2e label (900 s) allows
// while keeping a minute for the failure to say which wait it was. A wait of the harness fails at
// the deadline with its name; a little after it every browser the journey launched is closed, so
// that a Playwright wait still open fails with the call it was making, and the run ends.
export const PATIENCE_MS = 840_000;
const journeyDeadline = Date.now() + PATIENCE_MS;
const DEADLINE_GRACE_MS = 3_000;
const ENDING_GRACE_MS = 15_000;
export const pastDeadline = () => Date.now() > journeyDeadline;

// The harness's waits still open, named, for the deadline's failure; waits of one name may overlap.
const openWaits = new Set();
function openWait(what) {
  const wait = { what, close: () => openWaits.delete(wait) };
  openWaits.add(wait);
  return wait;
}
const launchedBrowsers = new Set();
setTimeout(() => {
  const waits = [...openWaits].map((wait) => `\n  waiting for ${wait.what}`).join("");
  console.error(`FAIL: the journey passed its deadline (${PATIENCE_MS / 1000} s from its start)${waits}`);
  process.exitCode = 1;
  for (const browser of launchedBrowsers) void browser.close().catch(() => undefined);
  setTimeout(() => process.exit(1), ENDING_GRACE_MS).unref();
}, journeyDeadline - Date.now() + DEADLINE_GRACE_MS).unref();

export function loadPlaywright(uiFolder) {
  const require = createRequire(join(resolve(uiFolder), "package.json"));
  return require("playwright-core");
}

export const CHROMIUM_OPTIONS = {
  executablePath: "/usr/bin/chromium",
  args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking"],
};

// Every page's actions (a click, a text read) wait for their element as long as any other wait,
// not Playwright's own 30 s, which a loaded machine outruns.
export function patientContext(context) {
  context.setDefaultTimeout(PATIENCE_MS);
  context.setDefaultNavigationTimeout(PATIENCE_MS);
  return context;
}

export async function launchChromium(playwright) {
  const browser = await playwright.chromium.launch(CHROMIUM_OPTIONS);
  launchedBrowsers.add(browser);
  browser.on("disconnected", () => launchedBrowsers.delete(browser));
  // browser.newPage makes its context through newContext, so both come here.
  const newContext = browser.newContext.bind(browser);
  browser.newContext = async (options) => patientContext(await newContext(options));
  return browser;
}

// A new page of `browser` with its problems listened for: every error the page raises and, where
// asked, every console error and any native dialog (dismissed, so the journey goes on). `problems`
// keeps their texts for the journey's check that there were none.
export async function watchedPage(browser, { viewport = { width: 1280, height: 800 }, consoleErrors = false, dialogs = false } = {}) {
  const page = await browser.newPage({ viewport });
  const problems = [];
  page.on("pageerror", (error) => problems.push(String(error)));
  if (consoleErrors) {
    page.on("console", (message) => {
      if (message.type() === "error") problems.push(message.text());
    });
  }
  if (dialogs) {
    page.on("dialog", (dialog) => {
      problems.push(`a dialog opened: ${dialog.message()}`);
      void dialog.dismiss();
    });
  }
  return { page, problems };
}

// The programs a journey started that still run, with their data folders. When the journey's
// process ends for any reason they go with it: a failure thrown from an event handler (a socket
// route's) ends the process without running any `finally`, and a program left serving would hold
// its port, its data folder and a core for the rest of the machine's tests.
const runningPrograms = new Map();
process.on("exit", () => {
  for (const [child, home] of runningPrograms) {
    child.kill("SIGKILL");
    rmSync(home, { recursive: true, force: true });
  }
});

// Starts the program with its own data folder, which `prepareHome(home)` may fill first; `output()`
// is everything it printed so far.
export function startProgram(program, args, extraEnv = {}, prepareHome = () => undefined) {
  const home = mkdtempSync(join(tmpdir(), "tavum-e2e-"));
  prepareHome(home);
  const env = { ...process.env, XDG_DATA_HOME: home, HOME: home, ...extraEnv };
  const child = spawn(program, args, { env, stdio: ["ignore", "pipe", "pipe"] });
  runningPrograms.set(child, home);
  child.on("exit", () => runningPrograms.delete(child));
  let text = "";
  child.stdout.on("data", (chunk) => (text += chunk));
  child.stderr.on("data", (chunk) => (text += chunk));
  const exited = new Promise((resolve) => child.on("exit", (code, signal) => resolve({ code, signal })));
  return {
    child,
    home,
    output: () => text,
    exited,
    async waitFor(pattern, what) {
      const wait = openWait(what);
      try {
        while (!pastDeadline()) {
          const match = text.match(pattern);
          if (match) return match;
          if (child.exitCode !== null) break;
          await new Promise((resolve) => setTimeout(resolve, 50));
        }
        fail(`${what} never appeared; output so far:\n${text}`);
      } finally {
        wait.close();
      }
    },
    cleanup() {
      if (child.exitCode === null) child.kill("SIGKILL");
      rmSync(home, { recursive: true, force: true });
    },
  };
}

// Starts the browser shell and answers its address once it is serving.
export async function startServed(program, extraEnv = {}, prepareHome = () => undefined) {
  const run = startProgram(program, ["--serve", "--verbose"], extraEnv, prepareHome);
  const [, url] = await run.waitFor(
    /Tavum is serving at (http:\/\/127\.0\.0\.1:(\d+)\/\?token=([0-9a-f]{64}))/,
    "the served address",
  );
  return { run, url };
}

// One journey against a browser shell of its own, on a page of its own (`page` as watchedPage takes
// it): a failure leaves "<name>-failed.png" in `shots` and the end of the program's output in the
// journey's, and the page and the program's data folder go afterwards, whatever happened.
export async function onServedPage({ browser, program, shots, name, env = {}, prepareHome, page: pageOptions }, body) {
  const { run, url } = await startServed(program, env, prepareHome);
  const { page, problems } = await watchedPage(browser, pageOptions);
  try {
    return await body({ run, url, page, problems });
  } catch (error) {
    await page.screenshot({ path: join(shots, `${name}-failed.png`) }).catch(() => undefined);
    const ended = run.child.exitCode !== null || run.child.signalCode !== null;
    console.error(`${name}: the program ${ended ? `ended (${run.child.exitCode ?? run.child.signalCode})` : "runs"}; its output ends:`);
    console.error(run.output().slice(-4000));
    throw error;
  } finally {
    await page.close();
    run.cleanup();
  }
}

// One call of the backend from a page of the served origin, on a socket of its own, answered as
// the bridge answers: {resolved, value}.
export async function callBackend(page, cmd, args = {}) {
  return page.evaluate(
    async ({ cmd, args }) => {
      const socket = new WebSocket(`ws://${location.host}/ws`);
      await new Promise((resolve) => socket.addEventListener("open", resolve));
      socket.send(JSON.stringify({ id: 1, cmd, args }));
      const reply = await new Promise((resolve) => {
        socket.addEventListener("message", (event) => {
          const message = JSON.parse(event.data);
          if (message.id === 1) resolve(message);
        });
      });
      socket.close();
      return reply;
    },
    { cmd, args },
  );
}

// A caller of the backend for a journey's own set-up and checks: it answers the call's value, and a
// refused call fails the journey, since it stands for something the journey needs done.
export function backendCaller(page) {
  return async (cmd, args = {}) => {
    const answer = await callBackend(page, cmd, args);
    if (!answer.resolved) fail(`${cmd} was refused: ${JSON.stringify(answer.value)}`);
    return answer.value;
  };
}

// The built-in engine set to one thread and a small hash, so that a journey's engine leaves the
// cores to the journeys beside it; `ok` is a backendCaller.
export async function lightBuiltinEngine(ok) {
  const profiles = await ok("get_engine_profiles_snapshot");
  const builtin = profiles.profiles.find((profile) => profile.builtin);
  check(builtin !== undefined && builtin.path, "the built-in engine is a profile with a path");
  await ok("update_engine_profile_option_values", { id: builtin.id, optionValues: { Threads: { Int: 1 }, USI_Hash: { Int: 16 } } });
  return builtin;
}

// Routes the page's backend socket through the test: a call named in `replace` is answered by its
// function ({resolved, value}, or nothing to let the backend answer); the backend's answer to a call
// named in `rewrite` goes through its function first, which may change it or make it wait. The
// route it answers keeps every call the page made (`calls`) and can put an event into the page's
// socket as the backend would send it (`sendEvent`), and `answeredOnce()` waits until every call
// has had its answer and fails if one had two.
export async function routeBackend(page, { replace = {}, rewrite = {} }) {
  // Every socket of the page still open: the bridge's, and any a test opens for a call of its own.
  const sockets = new Set();
  const route = {
    calls: [],
    sendEvent(event, payload) {
      if (sockets.size === 0) fail(`no page socket to send ${event} to`);
      for (const socket of sockets) socket.send(JSON.stringify({ event, payload }));
    },
    // The calls of one command so far.
    callsOf: (cmd) => route.calls.filter((call) => call.cmd === cmd),
    // How often each call was answered, by socket and id.
    answers: new Map(),
    async answeredOnce() {
      const count = (call) => route.answers.get(call.key) ?? 0;
      await until(() => route.calls.every((call) => count(call) >= 1), "an answer to every call");
      const twice = route.calls.filter((call) => count(call) > 1).map((call) => call.cmd);
      check(twice.length === 0, `every call is answered exactly once (${route.calls.length} calls${twice.length ? `; twice: ${twice}` : ""})`);
    },
  };
  let connections = 0;
  await page.routeWebSocket(/\/ws$/, (ws) => {
    sockets.add(ws);
    const server = ws.connectToServer();
    // A close handler takes over passing the page's close on to the backend.
    ws.onClose((code, reason) => {
      sockets.delete(ws);
      server.close({ code, reason });
    });
    const rewrites = new Map();
    const connection = ++connections;
    const answered = (id) => {
      const key = `${connection}:${id}`;
      route.answers.set(key, (route.answers.get(key) ?? 0) + 1);
    };
    ws.onMessage((message) => {
      const call = JSON.parse(message);
      if (call.cmd) route.calls.push({ ...call, key: `${connection}:${call.id}` });
      const made = replace[call.cmd]?.(call);
      if (made) {
        answered(call.id);
        return ws.send(JSON.stringify({ id: call.id, ...made }));
      }
      if (rewrite[call.cmd]) {
        rewrites.set(call.id, rewrite[call.cmd]);
        // An answer to rewrite must come whole, not as a difference from the one before.
        if (call.delta !== undefined) {
          delete call.delta;
          return server.send(JSON.stringify(call));
        }
      }
      server.send(message);
    });
    server.onMessage(async (message) => {
      // A piece of a long answer is a head line, then text, and comes as a binary message (a Buffer),
      // passed on as it came; the answer is counted at its last piece.
      const text = typeof message === "string" ? message : message.toString("utf8", 0, Math.min(message.length, 200));
      const answer = JSON.parse(text.split("\n", 1)[0]);
      if (answer.id !== undefined && answer.piece === answer.of) answered(answer.id);
      const change = rewrites.get(answer.id);
      if (!change) return ws.send(message);
      rewrites.delete(answer.id);
      ws.send(JSON.stringify(await change(answer)));
    });
  });
  return route;
}

// Waits until `done()` holds (it may be async), polling, and answers what it answered then; a run
// that never gets there fails.
export async function until(done, what) {
  const wait = openWait(what);
  try {
    for (;;) {
      const answer = await done();
      if (answer) return answer;
      if (pastDeadline()) fail(`${what} never came`);
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  } finally {
    wait.close();
  }
}

// A saved KIF file read back: Shift_JIS, or UTF-8 after the line that says so when a character
// has no Shift_JIS form.
export function decodeKif(path) {
  const bytes = readFileSync(path);
  const utf8Line = "#KIF version=2.0 encoding=UTF-8\n";
  if (bytes.subarray(0, utf8Line.length).toString("latin1") === utf8Line) {
    return { encoding: "UTF-8", text: bytes.subarray(utf8Line.length).toString("utf8") };
  }
  return { encoding: "Shift_JIS", text: new TextDecoder("shift_jis", { fatal: true }).decode(bytes) };
}

// The board's pictures come a moment after start-up (they wait for an idle moment): a screenshot
// that should show the board waits for the board picture and the pieces.
export async function boardDrawn(page) {
  await page.getByTestId("board-image").waitFor({ timeout: PATIENCE_MS });
  await page.locator('[data-testid="pieces"] [data-piece]').first().waitFor({ timeout: PATIENCE_MS });
}

// The current node's comment editor sits in the review panel, which starts with it hidden: shown
// here with the panel's "コメント" button when it is not shown yet.
export async function commentEditor(page) {
  const editor = page.getByTestId("current-comment");
  if ((await editor.count()) === 0) {
    await page.getByTestId("review-panel").getByRole("button", { name: "コメント", exact: true }).click();
  }
  await editor.waitFor({ timeout: PATIENCE_MS });
  return editor;
}

// The move number of the current position as the move list shows it; the start row has none.
export async function currentPly(page) {
  const number = await page.locator(".move-row[data-current] .move-number").textContent({ timeout: PATIENCE_MS });
  return number === "" ? "0" : number;
}

// Before the page loads: each toast it shows goes to window.__toasts as it is added, with its title,
// kind, text and look. A toast lasts 2,500 ms, and a loaded machine may let one come and go before a
// test that polls the screen gets to it; the record keeps it.
// Before the page loads, or from now on in the page loaded: a toast goes after a few seconds, so a
// journey that reaches its check later than that still finds it here.
export async function recordToasts(page) {
  const record = () => {
    if (window.__toasts) return;
    window.__toasts = [];
    // A toast can be in two records of one batch: its host's addition and its own.
    const seen = new WeakSet();
    const note = (node) => {
      if (seen.has(node)) return;
      seen.add(node);
      const style = getComputedStyle(node);
      const icon = node.querySelector(".toast-icon");
      const box = node.getBoundingClientRect();
      window.__toasts.push({
        title: node.querySelector(".toast-title")?.textContent,
        kind: node.dataset.kind,
        text: node.textContent,
        background: style.backgroundColor,
        radius: style.borderRadius,
        icon: icon ? getComputedStyle(icon).color : "",
        right: innerWidth - box.right,
        bottom: innerHeight - box.bottom,
      });
    };
    new MutationObserver((changes) => {
      for (const change of changes)
        for (const node of change.addedNodes) {
          if (!(node instanceof HTMLElement)) continue;
          if (node.dataset.testid === "toast") note(node);
          else node.querySelectorAll('[data-testid="toast"]').forEach(note);
        }
    }).observe(document, { childList: true, subtree: true });
  };
  await page.addInitScript(record);
  await page.evaluate(record);
}

// The texts of the toasts recordToasts has kept, in the order they showed.
export const recordedToastTexts = (page) => page.evaluate(() => window.__toasts.map((toast) => toast.text));

// Before the page loads: the toasts as recordToasts keeps them, and what the backend writes to the
// page's clipboard to window.__copied.
export async function recordToastsAndClipboard(page) {
  await recordToasts(page);
  await page.addInitScript(() => {
    window.__copied = [];
    Object.defineProperty(navigator, "clipboard", {
      value: { writeText: async (text) => void window.__copied.push(text), readText: async () => "" },
    });
  });
}
