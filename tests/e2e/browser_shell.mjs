// The browser shell end to end: headless Chromium loads the served page, which reads the snapshot
// through the WebSocket and draws the interface's root from it, then takes the token out of the
// address bar; requests without the token, from another Origin or for another Host are refused; the
// log says what runs and where, is the user's alone and never holds the token; the descriptor limit
// is raised at start; SIGTERM ends the program with the shutdown lines, and the page then says that
// the connection is gone.
//
//   node browser_shell.mjs <tavum program> <ui folder> [screenshot folder]
import { mkdirSync, readFileSync, statSync } from "node:fs";
import http from "node:http";
import net from "node:net";
import { dirname, join } from "node:path";
import { check, fail, launchChromium, loadPlaywright, PATIENCE_MS, startProgram } from "./harness.mjs";

const [program, uiFolder, screenshots] = process.argv.slice(2);
if (!program || !uiFolder) fail("usage: browser_shell.mjs <tavum> <ui folder> [screenshot folder]");

// The soft and hard limits of open files of a process, from /proc.
function openFileLimits(pid) {
  const line = readFileSync(`/proc/${pid}/limits`, "utf8")
    .split("\n")
    .find((l) => l.startsWith("Max open files"));
  const [soft, hard] = line.slice("Max open files".length).trim().split(/\s+/);
  return { soft, hard };
}

function request(port, { path, headers }) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: "127.0.0.1", port, path, headers, method: "GET" }, (res) => {
      let body = "";
      res.on("data", (chunk) => (body += chunk));
      res.on("end", () => resolve({ status: res.statusCode, body }));
    });
    req.on("error", reject);
    req.end();
  });
}

// A port that was free a moment ago: a later start on the same port stands for the program started
// anew while the page is still open.
async function freePort() {
  const server = net.createServer();
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

// Started under a desktop's usual soft limit of open files, which the program raises to the hard one.
const lowLimit = 512;
const fixedPort = await freePort();
const run = startProgram("/bin/sh", [
  "-c",
  `ulimit -Sn ${lowLimit} 2>/dev/null; exec "$0" --serve --port ${fixedPort}`,
  program,
]);
let browser;
let restarted;
try {
  const [, url, port, token] = await run.waitFor(
    /Tavum is serving at (http:\/\/127\.0\.0\.1:(\d+)\/\?token=([0-9a-f]{64}))/,
    "the served address",
  );

  const ours = openFileLimits(process.pid);
  if (ours.hard === "unlimited" || Number(ours.hard) > lowLimit) {
    const limits = openFileLimits(run.child.pid);
    check(limits.soft === limits.hard, `the soft limit of open files is raised to the hard one (${limits.soft} of ${limits.hard})`);
  }
  const [, logPath] = await run.waitFor(/starting with the browser shell; data folder \S+; log (\S+Tavum\.log)/, "the first log line");
  check(logPath.startsWith(run.home), `the log is in the data home (${logPath})`);
  check(run.output().includes(`the browser shell listens on 127.0.0.1:${port}`), "the log names the address and port");

  const playwright = loadPlaywright(uiFolder);
  browser = await launchChromium(playwright);
  const page = await browser.newPage();
  const consoleErrors = [];
  page.on("console", (message) => {
    if (message.type() === "error") consoleErrors.push(message.text());
  });
  await page.goto(url);
  await page.getByTestId("app-root").waitFor({ timeout: PATIENCE_MS });
  // The snapshot's session is record editing: its mode button is selected and its panel, the review
  // panel, is under the board.
  await page.getByTestId("review-panel").waitFor({ timeout: PATIENCE_MS });
  const selected = await page.getByRole("button", { name: "棋譜編集", exact: true }).getAttribute("data-selected");
  check(selected === "", `the page draws the session from the snapshot (棋 selected: ${selected !== null})`);
  await page.waitForURL((address) => !address.searchParams.has("token"), { timeout: PATIENCE_MS });
  check(new URL(page.url()).pathname === "/", `the token has left the address bar (${page.url()})`);
  // The cookie admits the page from then on.
  await page.reload();
  await page.getByTestId("app-root").waitFor({ timeout: PATIENCE_MS });
  check(true, "the page reloads without the token in its address");
  check(consoleErrors.length === 0, `no console errors (${consoleErrors.join(" | ")})`);

  // A call of the backend from the page, answered through the bindings' transport.
  const sfen = await page.evaluate(async () => {
    const socket = new WebSocket(`ws://${location.host}/ws`);
    await new Promise((resolve) => socket.addEventListener("open", resolve));
    socket.send(JSON.stringify({ id: 1, cmd: "get_snapshot", args: {} }));
    // Events go to every socket, so the answer is the first message that carries our call's id.
    const reply = await new Promise((resolve) =>
      socket.addEventListener("message", (e) => {
        const message = JSON.parse(e.data);
        if (message.id === 1) resolve(message);
      }),
    );
    socket.close();
    return reply;
  });
  check(sfen.id === 1 && sfen.resolved === true && typeof sfen.value === "object", "get_snapshot round-trips");

  const hostHeader = `127.0.0.1:${port}`;
  const good = await request(port, { path: `/?token=${token}`, headers: { host: hostHeader } });
  check(good.status === 200 && good.body.includes('id="root"'), "the token admits the page");
  const noToken = await request(port, { path: "/", headers: { host: hostHeader } });
  check(noToken.status === 403 && !noToken.body.includes("root"), "a request without the token is refused");
  const otherOrigin = await request(port, {
    path: `/?token=${token}`,
    headers: { host: hostHeader, origin: "http://evil.example" },
  });
  check(otherOrigin.status === 403, "a request with another Origin is refused");
  const otherHost = await request(port, { path: `/?token=${token}`, headers: { host: `evil.example:${port}` } });
  check(otherHost.status === 403, "a request for another Host is refused");

  // Another origin's page cannot open the WebSocket either.
  const foreign = await browser.newPage();
  await foreign.goto("about:blank");
  const foreignResult = await foreign.evaluate(
    (address) =>
      new Promise((resolve) => {
        const socket = new WebSocket(address);
        socket.addEventListener("open", () => resolve("open"));
        socket.addEventListener("error", () => resolve("refused"));
      }),
    `ws://127.0.0.1:${port}/ws`,
  );
  check(foreignResult === "refused", "a WebSocket from another page is refused");

  const logText = readFileSync(logPath, "utf8");
  check(!logText.includes(token), "the log file never holds the token");
  check(!run.output().split(`Tavum is serving at ${url}`).join("").includes(token), "the token is printed only in the address");
  check((statSync(logPath).mode & 0o777) === 0o600, "the log file is the user's alone");
  check((statSync(dirname(logPath)).mode & 0o777) === 0o700, "the log folder is the user's alone");

  run.child.kill("SIGTERM");
  const { code } = await run.exited;
  check(code === 0, `the program ends with status 0 (${code})`);
  check(run.output().includes("RunEvent::Exit: shutting down active session"), "exit logs the shutdown");
  check(run.output().includes("RunEvent::Exit: session shut down"), "exit logs the session shut down");

  // The page no longer passes for live, and reconnecting says that nothing answers yet.
  const notice = page.getByTestId("connection-lost");
  await notice.waitFor({ timeout: PATIENCE_MS });
  check((await notice.textContent()).includes("接続が切れました"), "the page says that the connection is gone");
  await notice.getByRole("button", { name: "再接続" }).click();
  await page.locator('[data-testid="connection-lost-status"][data-phase="unreachable"]').waitFor({ timeout: PATIENCE_MS });
  check(true, "reconnecting to a stopped program says that it cannot connect yet");
  if (screenshots) {
    mkdirSync(screenshots, { recursive: true });
    await page.screenshot({ path: join(screenshots, "connection-lost.png") });
  }

  // Started anew on the same port, the program has a new token, which the page's cookie does not hold.
  restarted = startProgram(program, ["--serve", "--port", String(fixedPort)]);
  await restarted.waitFor(/Tavum is serving at /, "the second start's address");
  await notice.getByRole("button", { name: "再接続" }).click();
  await page.locator('[data-testid="connection-lost-status"][data-phase="restarted"]').waitFor({ timeout: PATIENCE_MS });
  check(true, "reconnecting to a program started anew asks for its new address");
} finally {
  if (browser) await browser.close();
  run.cleanup();
  restarted?.cleanup();
}
