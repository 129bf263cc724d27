// The browser shell end to end: headless Chromium loads the served page, which reads the snapshot
// through the WebSocket and draws the interface's root from it, then takes the token out of the
// address bar; requests without the token, from another Origin or for another Host are refused; the
// log says what runs and where, is the user's alone and never holds the token; the descriptor limit
// is raised at start; SIGTERM ends the program with the shutdown lines, and the page then says that
// the connection is gone. Standard output holds the address and no ordinary log lines.
//
// Then used as a new user with only a browser would: 使い方 opens a new tab, the window buttons that a
// tab cannot work are not shown, the version shows and the update check says plainly that the
// browser has none, a record is found by browsing folders and opened (and again by a "~" path), saved
// into a folder made in the dialog, a record file dropped on the page opens, closing the tab with an
// unsaved record gets the browser's leave question, and ファイル→終了 asks about the unsaved record,
// then stops the program, whose tab says so.
//
//   node browser_shell.mjs <tavum program> <ui folder> [screenshot folder]
import { existsSync, mkdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import http from "node:http";
import net from "node:net";
import { dirname, join } from "node:path";
import {
  PATIENCE_MS,
  callBackend,
  check,
  commentEditor,
  fail,
  launchChromium,
  loadPlaywright,
  recordToasts,
  recordedToastTexts,
  startProgram,
  until,
} from "./harness.mjs";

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
  const [, logPath] = await run.waitFor(/ {2}log: (\S+Tavum\.log)/, "where the log is");
  check(logPath.startsWith(run.home), `the log is in the data home (${logPath})`);
  await until(() => readFileSync(logPath, "utf8").includes("starting with the browser shell; data folder "), "the first log line");
  await until(() => readFileSync(logPath, "utf8").includes(`the browser shell listens on 127.0.0.1:${port}`), "the log names the address and port");
  check(!run.output().includes("[INFO]"), `standard output holds no ordinary log lines:\n${run.output()}`);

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
  const logAtExit = readFileSync(logPath, "utf8");
  check(logAtExit.includes("RunEvent::Exit: shutting down active session"), "exit logs the shutdown");
  check(logAtExit.includes("RunEvent::Exit: session shut down"), "exit logs the session shut down");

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

const sampleKif = ["手合割：平手", "手数----指手---------消費時間--", "   1 ７六歩(77)", "   2 ３四歩(33)", ""].join("\n");
const droppedKif = ["手合割：平手", "手数----指手---------消費時間--", "   1 ２六歩(27)", ""].join("\n");
const menuEntry = (page, name) => page.getByRole("menu").getByRole("menuitem", { name, exact: true });
const shoot = async (page, name) => {
  if (!screenshots) return;
  mkdirSync(screenshots, { recursive: true });
  await page.screenshot({ path: join(screenshots, name) });
};

async function fileDialogFrom(page, entry) {
  await page.getByTestId("file-menu").click();
  await menuEntry(page, entry).click();
  const dialog = page.getByTestId("file-browser");
  await dialog.waitFor({ timeout: PATIENCE_MS });
  return dialog;
}

// The folder the dialog shows, once it shows `ending`.
async function showsFolder(dialog, ending) {
  await until(async () => ((await dialog.getAttribute("data-folder")) ?? "").endsWith(ending), `the dialog shows …${ending}`);
}

async function asANewUser() {
  const user = startProgram(program, ["--serve"], {}, (home) => {
    mkdirSync(join(home, "棋譜", "2024"), { recursive: true });
    writeFileSync(join(home, "棋譜", "sample.kif"), sampleKif);
    writeFileSync(join(home, "棋譜", "notes.txt"), "not a record");
  });
  let userBrowser;
  try {
    const [, url] = await user.waitFor(/Tavum is serving at (http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]{64})/, "the served address");
    const [, logPath] = await user.waitFor(/ {2}log: (\S+Tavum\.log)/, "where the log is");
    const playwright = loadPlaywright(uiFolder);
    userBrowser = await launchChromium(playwright);
    const context = await userBrowser.newContext({ viewport: { width: 1280, height: 800 } });
    const page = await context.newPage();
    await recordToasts(page);
    await page.goto(url);
    await page.getByTestId("review-panel").waitFor({ timeout: PATIENCE_MS });

    // 使い方 opens the help in a new tab of this browser (answered here: the test has no network).
    const asked = [];
    await context.route("https://tavum.app/**", (route) => {
      asked.push(route.request().url());
      return route.fulfill({ status: 200, contentType: "text/html", body: "<title>使い方</title>" });
    });
    const [help] = await Promise.all([
      context.waitForEvent("page", { timeout: PATIENCE_MS }),
      page.getByRole("button", { name: "使い方", exact: true }).click(),
    ]);
    await until(() => help.url() === "https://tavum.app/help/", "the new tab opens the help");
    check(asked.includes("https://tavum.app/help/"), `the new tab asked for the help page (${asked})`);
    await help.close();
    check(!readFileSync(logPath, "utf8").includes("Failed to open help"), "opening the help logs no failure");

    for (const name of ["閉じる", "最小化", "最大化"]) {
      check((await page.getByRole("button", { name, exact: true }).count()) === 0, `no ${name} button in a tab`);
    }

    // The version, and the update check's plain answer.
    await page.getByRole("button", { name: "設定", exact: true }).click();
    const settings = page.getByTestId("settings-dialog");
    await settings.waitFor({ timeout: PATIENCE_MS });
    await settings.getByText(/現在のバージョン: \d+\.\d+\.\d+/).waitFor({ timeout: PATIENCE_MS });
    await settings.getByRole("button", { name: "アップデートを確認", exact: true }).click();
    await until(async () => (await recordedToastTexts(page)).some((t) => t.includes("ブラウザ版では利用できません")), "the update check's answer");
    await page.keyboard.press("Escape");
    await settings.waitFor({ state: "detached", timeout: PATIENCE_MS });

    // The bug report names the shell and the browser the page runs in.
    const agent = await page.evaluate(() => navigator.userAgent);
    const report = await callBackend(page, "get_bug_report", { extra: null });
    check(report.resolved, `the bug report is made (${JSON.stringify(report.value).slice(0, 200)})`);
    const dump = typeof report.value === "string" ? report.value : JSON.stringify(report.value);
    check(dump.includes("- シェル: ブラウザ (tavum --serve)"), "the bug report names the browser shell");
    check(dump.includes(`- WebView: ${agent}`), `the bug report names the browser by its user agent (${agent})`);
    check(!dump.includes("WebKitGTK"), "the bug report names no toolkit the page does not run in");
    check(!/\[updater\] check failed|WARN\].*updater/.test(readFileSync(logPath, "utf8")), "the update check writes no warning");

    // 開く: from the home folder into 棋譜, where only folders and records are listed.
    let dialog = await fileDialogFrom(page, "開く");
    await showsFolder(dialog, user.home);
    await dialog.getByRole("option", { name: "棋譜" }).click();
    await showsFolder(dialog, "/棋譜");
    const listed = await dialog.getByRole("option").evaluateAll((options) =>
      options.map((option) => `${option.dataset.testid === "file-browser-folder" ? "folder" : "file"} ${option.textContent.trim()}`),
    );
    check(JSON.stringify(listed) === JSON.stringify(["folder 2024", "file sample.kif"]), `folders first, records only (${listed})`);
    await shoot(page, "file-browser-open.png");
    await dialog.getByRole("option", { name: "sample.kif" }).click();
    await dialog.getByRole("button", { name: "開く", exact: true }).click();
    await page.getByTestId("titlebar-title").filter({ hasText: "sample.kif" }).waitFor({ timeout: PATIENCE_MS });
    await page.locator(".move-row").filter({ hasText: "３四歩" }).waitFor({ timeout: PATIENCE_MS });
    check(true, "a record found by browsing opens");

    // The parent button, and a "~" path typed in the name field.
    dialog = await fileDialogFrom(page, "開く");
    await showsFolder(dialog, "/棋譜");
    await dialog.getByTestId("file-browser-up").click();
    await showsFolder(dialog, user.home);
    await dialog.getByTestId("file-browser-name").fill("~/棋譜/nothing.kif");
    await dialog.getByTestId("file-browser-name").press("Enter");
    await dialog.getByTestId("file-browser-error").filter({ hasText: "見つかりません" }).waitFor({ timeout: PATIENCE_MS });
    await dialog.getByTestId("file-browser-name").fill("~/棋譜/sample.kif");
    await dialog.getByTestId("file-browser-name").press("Enter");
    await dialog.waitFor({ state: "detached", timeout: PATIENCE_MS });
    check(true, "a path with ~ opens");

    // The dialog is a layer of the modal frame, in front of the page; Escape leaves it.
    dialog = await fileDialogFrom(page, "開く");
    check(
      await dialog.evaluate((browser) => !!browser.closest(".modal-layer [aria-modal=true][data-testid=page-path-dialog]")),
      "the file dialog is in the modal frame",
    );
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached", timeout: PATIENCE_MS });

    // 名前を付けて保存: starts in the record's folder with its name; a new folder is made and saved into.
    dialog = await fileDialogFrom(page, "名前を付けて保存");
    await showsFolder(dialog, "/棋譜");
    check((await dialog.getByTestId("file-browser-name").inputValue()) === "sample.kif", "Save As starts with the record's name");
    await shoot(page, "file-browser-save-start.png");
    await dialog.getByTestId("file-browser-new-folder").click();
    await dialog.getByTestId("file-browser-new-folder-name").fill("保存先");
    await dialog.getByTestId("file-browser-new-folder-name").press("Enter");
    await showsFolder(dialog, "/棋譜/保存先");
    await dialog.getByTestId("file-browser-name").fill("写し");
    await shoot(page, "file-browser-save.png");
    await dialog.getByRole("button", { name: "保存", exact: true }).click();
    const saved = join(user.home, "棋譜", "保存先", "写し.kif");
    await until(() => existsSync(saved), `the record is saved as ${saved}`);
    await page.getByTestId("titlebar-title").filter({ hasText: "写し.kif" }).waitFor({ timeout: PATIENCE_MS });

    // A record file dropped on the page opens, and the page stays where it is.
    await page.evaluate((text) => {
      const data = new DataTransfer();
      data.items.add(new File([text], "dropped.kif"));
      for (const type of ["dragenter", "dragover", "drop"]) {
        document.body.dispatchEvent(new DragEvent(type, { dataTransfer: data, bubbles: true, cancelable: true }));
      }
    }, droppedKif);
    await page.locator(".move-row").filter({ hasText: "２六歩" }).waitFor({ timeout: PATIENCE_MS });
    check((await recordedToastTexts(page)).some((t) => t.includes("dropped.kif を開きました")), "the drop names the file it opened");
    check(new URL(page.url()).origin === new URL(url).origin, "the page did not navigate to the dropped file");

    // An unsaved change: closing the tab gets the browser's leave question (kept here).
    const editor = await commentEditor(page);
    await editor.click();
    await editor.fill("終了前のコメント");
    await page.getByTestId("titlebar-title").filter({ hasText: "*" }).waitFor({ timeout: PATIENCE_MS });
    const leave = new Promise((resolve) => page.once("dialog", (question) => resolve(question)));
    await page.close({ runBeforeUnload: true });
    const question = await leave;
    check(question.type() === "beforeunload", `closing the tab asks first (${question.type()})`);
    await question.dismiss();
    check(!page.isClosed(), "the tab stays when the user stays");

    // ファイル→終了 asks about the unsaved record, then the program stops with its tab saying so.
    await page.getByTestId("file-menu").click();
    await menuEntry(page, "終了").click();
    const unsaved = page.getByTestId("unsaved-changes-dialog");
    await unsaved.waitFor({ timeout: PATIENCE_MS });
    await unsaved.getByRole("button", { name: "保存しない", exact: true }).click();
    await page.getByTestId("program-stopped").waitFor({ timeout: PATIENCE_MS });
    const { code } = await user.exited;
    check(code === 0, `the program ends with status 0 after 終了 (${code})`);
    const log = readFileSync(logPath, "utf8");
    check(log.includes("the page asked the program to stop"), "the log says why the program stopped");
    check(log.includes("RunEvent::Exit: session shut down"), "the session is shut down as on the desktop");
    check((await page.getByTestId("connection-lost").count()) === 0, "the tab says stopped, not a lost connection");
    await shoot(page, "program-stopped.png");
  } finally {
    if (userBrowser) await userBrowser.close();
    user.cleanup();
  }
}

await asANewUser();
