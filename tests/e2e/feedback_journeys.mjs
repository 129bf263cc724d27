// The feedback dialog, the bug-report preview and the crash screen in Chromium against the browser
// shell, each journey in a fresh data folder: an opinion sent through the test program to a loopback
// HTTPS server (a certificate authority and certificate made with openssl for the run; the request's
// signature checked with the run's key), then a bug report with the dump attached; the form's own
// checks; a build without a key, which refuses
// to send and says so; the preview of the bug report; and a drawing failure that shows the crash
// screen, whose copy runs once at a time and returns to its label 2.5 s later on the page's clock.
// Screenshots of the dialog, the preview and the crash screen go to the folder given.
//
//   node feedback_journeys.mjs <tavum> <feedback test program> <ui folder> <screenshot folder>
import { execFileSync } from "node:child_process";
import { createHmac, randomBytes } from "node:crypto";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:https";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { PATIENCE_MS, callBackend, check, fail, launchChromium, loadPlaywright, recordedToastTexts, recordToastsAndClipboard, routeBackend, until, onServedPage } from "./harness.mjs";

const [program, testProgram, uiFolder, shots] = process.argv.slice(2);
if (!program || !testProgram || !uiFolder || !shots) {
  fail("usage: feedback_journeys.mjs <tavum> <feedback test program> <ui folder> <screenshot folder>");
}
mkdirSync(shots, { recursive: true });

const playwright = loadPlaywright(uiFolder);
const browser = await launchChromium(playwright);

// JOURNEYS=opinion,crash runs only the journeys named.
const only = process.env.JOURNEYS?.split(",");

async function withProgram(journey, { program: chosen = program, env = {}, route, clock = false }, body) {
  if (only && !only.includes(journey)) return;
  await onServedPage({ browser, program: chosen, shots, name: journey, env }, async ({ run, url, page, problems }) => {
    await recordToastsAndClipboard(page);
    if (clock) await page.clock.install();
    const routed = route ? await route(page) : undefined;
    await page.goto(url);
    await body({ run, page, url, routed, problems });
  });
}

// A screenshot once the dialogs' opening animations have run their course.
const shot = (page, name) => page.screenshot({ path: join(shots, name), animations: "disabled" });

const dialog = (page) => page.getByTestId("feedback-dialog");

async function openFeedback(page) {
  await page.getByTestId("app-root").waitFor({ timeout: PATIENCE_MS });
  await page.getByRole("button", { name: "ご意見", exact: true }).click();
  await dialog(page).waitFor({ timeout: PATIENCE_MS });
}

async function chooseKind(page, title) {
  await dialog(page).getByRole("button", { name: new RegExp(`^${title}`) }).click();
  await until(async () => (await dialog(page).getAttribute("data-step")) === "form", `the ${title} form`);
}

async function waitForToast(page, text) {
  await until(async () => (await recordedToastTexts(page)).some((toast) => toast.includes(text)), `the toast "${text}"`);
}

// A certificate authority and a certificate for 127.0.0.1 that it signed, made for this run.
function makeCertificates(folder) {
  const openssl = (...args) => execFileSync("openssl", args, { cwd: folder, stdio: ["ignore", "pipe", "pipe"] });
  openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", "1",
    "-subj", "/CN=Tavum feedback journey CA", "-addext", "basicConstraints=critical,CA:TRUE",
    "-addext", "keyUsage=critical,keyCertSign,cRLSign");
  openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1");
  writeFileSync(join(folder, "server.ext"), "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
  openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
    "-out", "server.pem", "-days", "1", "-extfile", "server.ext");
  return {
    ca: join(folder, "ca.pem"),
    key: readFileSync(join(folder, "server.key")),
    cert: readFileSync(join(folder, "server.pem")),
  };
}

// The feedback server: every request it got, each answered with `reply`.
async function startFeedbackServer({ key, cert }, reply = { status: 200, body: '{"ok":true}' }) {
  const received = [];
  const server = createServer({ key, cert }, (request, response) => {
    const chunks = [];
    request.on("data", (chunk) => chunks.push(chunk));
    request.on("end", () => {
      received.push({ method: request.method, url: request.url, headers: request.headers, body: Buffer.concat(chunks) });
      response.writeHead(reply.status, { "Content-Type": "application/json" });
      response.end(reply.body);
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { received, port: server.address().port, close: () => new Promise((resolve) => server.close(resolve)) };
}

// --- An opinion goes to the loopback server, signed, and the dialog says it was sent; then a bug
// report, with the dump. ---
{
  const folder = mkdtempSync(join(tmpdir(), "tavum-feedback-"));
  const signingKey = randomBytes(32).toString("hex");
  const certificates = makeCertificates(folder);
  const server = await startFeedbackServer(certificates);
  try {
    await withProgram(
      "opinion",
      {
        program: testProgram,
        env: {
          TAVUM_TEST_FEEDBACK_ENDPOINT: `https://127.0.0.1:${server.port}/api/feedback`,
          TAVUM_TEST_FEEDBACK_KEY: signingKey,
          TAVUM_TEST_FEEDBACK_CA: certificates.ca,
        },
      },
      async ({ page, problems }) => {
        await openFeedback(page);
        await shot(page, "feedback-kind.png");
        await chooseKind(page, "意見・要望");
        // Nothing typed: the form says what is missing and sends nothing.
        await dialog(page).getByRole("button", { name: "送信", exact: true }).click();
        await dialog(page).getByText("内容を入力してください").waitFor({ timeout: PATIENCE_MS });
        check(await page.evaluate(() => document.activeElement?.id === "feedback-detail"), "the empty detail takes the focus");
        await page.locator("#feedback-contact").fill("a");
        await dialog(page).getByRole("button", { name: "送信", exact: true }).click();
        await dialog(page).getByText("メールアドレスの形式が正しくありません").waitFor({ timeout: PATIENCE_MS });
        await shot(page, "feedback-opinion-errors.png");
        check(server.received.length === 0, "a form with errors sends nothing");

        const detail = "盤面の𠮷が見やすい";
        await page.locator("#feedback-detail").fill(`  ${detail}\n`);
        await dialog(page).getByText("内容を入力してください").waitFor({ state: "detached", timeout: PATIENCE_MS });
        const counter = await dialog(page).locator('[data-field="detail"] [data-testid="length-counter"]').textContent();
        check(counter === `${detail.length + 3} / 5000`, `the counter counts UTF-16 units (${counter})`);
        await page.locator("#feedback-contact").fill(" someone@example.com ");
        await page.locator("#feedback-name").fill("山田");
        await shot(page, "feedback-opinion.png");
        await dialog(page).getByRole("button", { name: "送信", exact: true }).click();
        await waitForToast(page, "送信しました。ありがとうございます");
        await dialog(page).waitFor({ state: "detached", timeout: PATIENCE_MS });
        check(true, "an accepted opinion shows the thanks and closes the dialog");

        check(server.received.length === 1, `one request reached the server (${server.received.length})`);
        const [request] = server.received;
        check(request.method === "POST" && request.url === "/api/feedback", `a POST to /api/feedback (${request.method} ${request.url})`);
        const stamp = request.headers["x-tavum-ts"];
        const expected = createHmac("sha256", Buffer.from(signingKey, "ascii"))
          .update(Buffer.concat([Buffer.from(`${stamp}.`), request.body]))
          .digest("hex");
        check(/^\d+$/.test(stamp) && request.headers["x-tavum-sign"] === expected, "the signature covers the time stamp and the body");
        const body = JSON.parse(request.body.toString("utf8"));
        check(body.kind === "opinion" && !("dump" in body), `an opinion without a dump (${body.kind})`);
        check(
          JSON.stringify(body.fields) === JSON.stringify({ detail, contact: "someone@example.com", name: "山田" }),
          `the fields sent are the opinion's, trimmed (${JSON.stringify(body.fields)})`,
        );

        // A bug report, sent from a fresh opening of the dialog, carries the dump.
        await openFeedback(page);
        await chooseKind(page, "バグ報告");
        await page.locator("#feedback-summary").fill("解析ボタンで落ちる");
        await page.locator("#feedback-steps").fill("1. 開く\n2. 押す");
        await page.locator("#freq-Always").check();
        await dialog(page).getByRole("button", { name: "送信", exact: true }).click();
        await until(() => server.received.length === 2, "the bug report at the server");
        await dialog(page).waitFor({ state: "detached", timeout: PATIENCE_MS });
        const bug = JSON.parse(server.received[1].body.toString("utf8"));
        check(
          bug.kind === "bug" &&
            JSON.stringify(bug.fields) === JSON.stringify({ summary: "解析ボタンで落ちる", steps: "1. 開く\n2. 押す", frequency: "always" }),
          `a bug report sends its own fields (${JSON.stringify(bug.fields)})`,
        );
        check(typeof bug.dump === "string" && bug.dump.startsWith("# 盤翠 バグ報告ダンプ"), "with the bug-report dump attached");
        check(problems.length === 0, `no page errors (${problems.join("; ")})`);
      },
    );
  } finally {
    await server.close();
    rmSync(folder, { recursive: true, force: true });
  }
}

// --- A build without a signing key refuses to send, and the form stays as it was. ---
await withProgram("keyless", {}, async ({ page, problems }) => {
  await page.getByTestId("app-root").waitFor({ timeout: PATIENCE_MS });
  const answer = await callBackend(page, "submit_feedback", {
    input: { kind: "Opinion", summary: null, detail: "x", steps: null, expected: null, frequency: null, context: null, contact: null, name: null },
  });
  if (answer.resolved || !answer.value?.FeedbackDisabled) {
    console.log(`skip - keyless: this build has a signing key (${JSON.stringify(answer)})`);
    return;
  }
  check(answer.value.FeedbackDisabled === "このビルドではフィードバックを送信できません", `the backend says why (${answer.value.FeedbackDisabled})`);
  await openFeedback(page);
  await chooseKind(page, "バグ報告");
  await page.locator("#feedback-summary").fill("盤面が消える");
  await page.locator("#feedback-steps").fill("1. 開く");
  await page.locator("#freq-Sometimes").check();
  await dialog(page).getByRole("button", { name: "送信", exact: true }).click();
  await waitForToast(page, "このビルドではアプリから直接送信できません");
  check((await recordedToastTexts(page)).some((toast) => toast.includes("Web版のフォームからお送りください")), "the toast points to the web form");
  await until(async () => await dialog(page).getByRole("button", { name: "送信", exact: true }).isEnabled(), "the send button back");
  check((await page.locator("#feedback-summary").inputValue()) === "盤面が消える", "the form keeps what was typed");
  check(await page.locator("#freq-Sometimes").isChecked(), "and the chosen frequency");
  check(problems.length === 0, `no page errors (${problems.join("; ")})`);
});

// --- The bug form's preview shows the report that would be attached, asked for without extra. ---
await withProgram("preview", { route: (page) => routeBackend(page, {}) }, async ({ page, routed, problems }) => {
  await openFeedback(page);
  await chooseKind(page, "バグ報告");
  await dialog(page).getByRole("button", { name: "添付されるデータの内容" }).click();
  await dialog(page).getByRole("button", { name: "実際に送られるデータを見る" }).click();
  const preview = page.getByTestId("bug-report-preview");
  await preview.waitFor({ timeout: PATIENCE_MS });
  const text = preview.getByTestId("bug-report-text");
  await text.waitFor({ timeout: PATIENCE_MS });
  const dump = await text.textContent();
  check(dump.startsWith("# 盤翠 バグ報告ダンプ"), `the preview shows the dump (${dump.slice(0, 40)})`);
  const asked = routed.callsOf("get_bug_report");
  check(asked.length === 1 && asked[0].args.extra === null, `asked once without extra text (${JSON.stringify(asked.map((c) => c.args))})`);
  const box = await text.boundingBox();
  const frame = await preview.boundingBox();
  check(box.width <= frame.width, "the dump stays inside the dialog");
  await shot(page, "bug-report-preview.png");
  await page.keyboard.press("Escape");
  await preview.waitFor({ state: "detached", timeout: PATIENCE_MS });
  check(await dialog(page).isVisible(), "Escape closes the preview and leaves the form open");
  await shot(page, "feedback-bug.png");
  check(problems.length === 0, `no page errors (${problems.join("; ")})`);
});

// --- A drawing failure shows the crash screen; its copy runs once and resets 2.5 s later. ---
// The fault: the move list's items arrive as a number, which the record panels cannot draw.
function breakMoveList(value) {
  if (value === null || typeof value !== "object") return false;
  if (value.move_list && typeof value.move_list === "object") {
    value.move_list.items = 5;
    return true;
  }
  return Object.values(value).some(breakMoveList);
}

let releaseCopy;
const copyHeld = new Promise((resolve) => (releaseCopy = resolve));
await withProgram(
  "crash",
  {
    clock: true,
    route: (page) =>
      routeBackend(page, {
        rewrite: {
          get_snapshot: (answer) => {
            if (!breakMoveList(answer.value)) fail("no move list in the snapshot to break");
            return answer;
          },
          // The copy's answer waits until the test has pressed twice.
          copy_bug_report_to_clipboard: async (answer) => {
            await copyHeld;
            return answer;
          },
        },
      }),
  },
  async ({ page, routed }) => {
    const screen = page.getByTestId("crash-screen");
    await screen.waitFor({ timeout: PATIENCE_MS });
    check((await screen.textContent()).includes("予期しないエラーが発生しました"), "the crash screen replaces the window");
    await shot(page, "crash-screen.png");

    const copy = page.getByTestId("crash-copy");
    await page.clock.pauseAt(new Date(await page.evaluate(() => Date.now() + 60_000)));
    await copy.click();
    await until(async () => (await copy.textContent()) === "コピーしています…", "the copying label");
    await copy.click({ force: true });
    releaseCopy();
    await until(async () => (await copy.textContent()) === "コピーしました", "the copied label");
    check(routed.callsOf("copy_bug_report_to_clipboard").length === 1, "two quick presses send one copy");
    const [call] = routed.callsOf("copy_bug_report_to_clipboard");
    check(/^message: .+\nstack:\n[\s\S]+\ncomponentStack:\n[\s\S]+$/.test(call.args.extra), `the copy carries the error (${call.args.extra.slice(0, 60)})`);
    const copied = await page.evaluate(() => window.__copied);
    check(copied.length === 1 && copied[0].includes("# 盤翠 バグ報告ダンプ") && copied[0].includes(call.args.extra.split("\n")[0]),
      "the clipboard holds the dump with the crash information");
    await page.clock.runFor(2_499);
    check((await copy.textContent()) === "コピーしました", "the label holds just short of 2.5 s");
    await page.clock.runFor(1);
    await until(async () => (await copy.textContent()) === "報告データをコピー", "the label back after 2.5 s");

    await page.clock.resume();
    await screen.getByRole("button", { name: "実際に送られるデータを見る" }).click();
    const text = page.getByTestId("bug-report-preview").getByTestId("bug-report-text");
    await text.waitFor({ timeout: PATIENCE_MS });
    const asked = routed.callsOf("get_bug_report");
    check(asked.length === 1 && asked[0].args.extra === call.args.extra, "the preview asks with the same crash text as the copy");
    check((await text.textContent()).includes(call.args.extra.split("\n")[0]), "the preview shows the crash information");
    await shot(page, "crash-preview.png");
  },
);

await browser.close();
