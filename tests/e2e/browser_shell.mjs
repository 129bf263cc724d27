// The browser shell end to end: headless Chromium loads the served page, which reads the snapshot
// through the WebSocket and draws the interface's root from it; requests without the token, from another Origin or
// for another Host are refused; SIGTERM ends the program with the shutdown lines.
//
//   node browser_shell.mjs <tavum program> <ui folder>
import http from "node:http";
import { check, fail, launchChromium, loadPlaywright, startProgram } from "./harness.mjs";

const [program, uiFolder] = process.argv.slice(2);
if (!program || !uiFolder) fail("usage: browser_shell.mjs <tavum> <ui folder>");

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

const run = startProgram(program, ["--serve"]);
let browser;
try {
  const [, url, port, token] = await run.waitFor(
    /Tavum is serving at (http:\/\/127\.0\.0\.1:(\d+)\/\?token=([0-9a-f]{64}))/,
    "the served address",
  );

  const playwright = loadPlaywright(uiFolder);
  browser = await launchChromium(playwright);
  const page = await browser.newPage();
  const consoleErrors = [];
  page.on("console", (message) => {
    if (message.type() === "error") consoleErrors.push(message.text());
  });
  await page.goto(url);
  await page.getByTestId("app-root").waitFor({ timeout: 60_000 });
  const session = await page.locator("#session-heading").textContent();
  check(session === "棋譜編集", `the page draws the session from the snapshot (${session})`);
  check(consoleErrors.length === 0, `no console errors (${consoleErrors.join(" | ")})`);

  // A call of the backend from the page, answered through the bindings' transport.
  const sfen = await page.evaluate(async () => {
    const socket = new WebSocket(`ws://${location.host}/ws`);
    await new Promise((resolve) => socket.addEventListener("open", resolve));
    socket.send(JSON.stringify({ id: 1, cmd: "get_snapshot", args: {} }));
    const reply = await new Promise((resolve) => socket.addEventListener("message", (e) => resolve(e.data)));
    socket.close();
    return JSON.parse(reply);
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

  run.child.kill("SIGTERM");
  const { code } = await run.exited;
  check(code === 0, `the program ends with status 0 (${code})`);
  check(run.output().includes("RunEvent::Exit: shutting down active session"), "exit logs the shutdown");
  check(run.output().includes("RunEvent::Exit: session shut down"), "exit logs the session shut down");
} finally {
  if (browser) await browser.close();
  run.cleanup();
}
