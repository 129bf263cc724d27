// Games in Chromium against the browser shell, with TavumEngine as the built-in profile (one
// thread, a small hash): a game between two humans started from the "対" dialog, resigned, its end
// dialog and the way back to record editing; a game against the engine with byoyomi whose clocks
// count, whose engine answers, with a take-back and an abort; and the dialog's time settings kept
// over a restart of the browser with the same profile folder.
//
//   node game_journeys.mjs <tavum program> <ui folder> <screenshot folder>
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import net from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { boardDrawn, CHROMIUM_OPTIONS, check, fail, launchChromium, loadPlaywright, patientContext, PATIENCE_MS, recordedToastTexts, recordToasts, startProgram, until, backendCaller, onServedPage } from "./harness.mjs";

const [program, uiFolder, shots] = process.argv.slice(2);
if (!program || !uiFolder || !shots) fail("usage: game_journeys.mjs <tavum> <ui folder> <screenshot folder>");
mkdirSync(shots, { recursive: true });

const playwright = loadPlaywright(uiFolder);
const viewport = { width: 1280, height: 860 };

// Inner square numbers: (file - 1) * 9 + (rank - 1).
const square = (file, rank) => (file - 1) * 9 + (rank - 1);
async function pressSquare(page, inner) {
  const box = await page.locator(`[data-square="${inner}"]`).boundingBox();
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
}

// The two presses of a move one right after the other, as a quick hand makes them: the backend
// applies them in the order they were sent.
async function movePiece(page, from, to) {
  await pressSquare(page, from);
  await pressSquare(page, to);
}

const sessionKind = async (ok) => Object.keys((await ok("get_session_snapshot")).active)[0];
const turnOf = (game) => game?.state?.Playing?.current_turn ?? null;
const settled = (animations) => animations.evaluate((shown) => Promise.all(shown.getAnimations().map((animation) => animation.finished)));

async function openGameDialog(page) {
  await page.getByRole("button", { name: "対局", exact: true }).click();
  const dialog = page.getByTestId("game-dialog");
  await dialog.waitFor({ timeout: PATIENCE_MS });
  return dialog;
}

async function journey(name, body, { browser }) {
  await onServedPage({ browser, program, shots, name, page: { viewport } }, async ({ url, page, problems }) => {
    await page.goto(url);
    await page.getByTestId("review-panel").waitFor({ timeout: PATIENCE_MS });
    await body(page, backendCaller(page));
    check(problems.length === 0, `${name}: the page raised nothing (${problems.join("; ")})`);
  });
}

// --- Human against human: a move each way, a resignation, the end dialog, record editing. ---
async function humanAgainstHuman(page, ok) {
  const dialog = await openGameDialog(page);
  await dialog.getByTestId("gd-white").getByLabel("人間").check();
  check((await dialog.getByText("エンジンの思考").count()) === 0, "two humans: no engine section");
  const start = dialog.getByRole("button", { name: "対局開始", exact: true });
  check(await start.isEnabled(), "two humans without an engine may start");
  await boardDrawn(page);
  await until(async () => (await page.locator('[data-testid="pieces"] [data-piece]').count()) >= 40, "every piece drawn");
  await settled(dialog);
  await page.screenshot({ path: join(shots, "game-dialog.png") });
  await start.click();

  const panel = page.getByTestId("game-panel");
  await panel.waitFor({ timeout: PATIENCE_MS });
  await dialog.waitFor({ state: "detached", timeout: PATIENCE_MS });
  const status = panel.getByTestId("game-status");
  await until(async () => (await status.textContent()) === "対局中", "the game under way");
  check((await panel.getByRole("button", { name: "即指し" }).count()) === 0, "two humans: no 即指し");
  check((await panel.getByTestId("pv-message").textContent()) === "エンジンの思考はありません", "two humans: no thinking to show");
  const clocks = await panel.getByTestId("clock-time").allTextContents();
  check(/^(10:00|09:[0-5]\d)$/.test(clocks[0]) && clocks[1] === "10:00", `both clocks start from ten minutes (${clocks.join(" ")})`);

  await movePiece(page, square(7, 7), square(7, 6));
  await until(async () => turnOf(await ok("get_game_state")) === "White", "black's move made");
  await until(async () => (await panel.getByTestId("move-number").textContent()) === "2手目", "the move number moving on");
  check(await panel.getByRole("button", { name: "待った" }).isDisabled(), "after one move 待った waits");
  await movePiece(page, square(3, 3), square(3, 4));
  await until(async () => (await ok("get_game_state")).moves_played === 2, "white's move made");
  await until(async () => panel.getByRole("button", { name: "待った" }).isEnabled(), "待った after two moves");
  await page.screenshot({ path: join(shots, "game-two-humans.png") });

  await panel.getByRole("button", { name: "投了", exact: true }).click();
  const resign = page.getByTestId("resign-dialog");
  await resign.waitFor({ timeout: PATIENCE_MS });
  check((await resign.textContent()).includes("投了すると対局は終了します。"), "the resignation asks first");
  await resign.getByRole("button", { name: "投了する" }).click();

  const end = page.getByTestId("game-end-dialog");
  await end.waitFor({ timeout: PATIENCE_MS });
  const endText = await end.textContent();
  check(endText.includes("対局終了") && endText.includes("後手の勝ち") && endText.includes("終局理由: 投了"), `black resigned: white wins (${endText})`);
  check((await status.textContent()) === "終局 後手の勝ち 投了", "the status line says how it ended");
  await settled(end);
  await page.screenshot({ path: join(shots, "game-end-dialog.png") });
  await end.getByRole("button", { name: "終了", exact: true }).click();
  await page.getByTestId("review-panel").waitFor({ timeout: PATIENCE_MS });
  check((await sessionKind(ok)) === "KifuEdit", "終了 goes back to record editing");
  const moves = (await ok("get_session_snapshot")).active.KifuEdit.workspace.move_list.items.length;
  check(moves >= 3, `the record keeps the game's moves (${moves} rows)`);
}

// --- Against TavumEngine with byoyomi: the clock counts, the engine answers, take back, abort. ---
async function againstTheEngine(page, ok) {
  const profiles = await ok("get_engine_profiles_snapshot");
  const builtin = profiles.profiles.find((profile) => profile.builtin);
  check(builtin !== undefined && builtin.path, "the built-in engine is a profile with a path");
  await ok("update_engine_profile_option_values", { id: builtin.id, optionValues: { Threads: { Int: 1 }, USI_Hash: { Int: 16 } } });

  const dialog = await openGameDialog(page);
  const white = dialog.getByTestId("gd-white");
  check(await white.getByRole("radio", { name: "エンジン" }).isChecked(), "white plays the engine by default");
  check((await white.getByRole("combobox").inputValue()) === builtin.name, "the first profile is chosen for the engine side");
  await dialog.getByLabel("先手の持ち時間").selectOption({ label: "1分" });
  await dialog.getByLabel("後手の持ち時間").selectOption({ label: "1分" });
  await dialog.getByRole("radio", { name: "秒読み" }).check();
  await dialog.getByRole("combobox", { name: "秒読み" }).selectOption({ label: "10秒" });
  // Pondering is left off: the game loop's first ponder is not what this journey is about.
  await dialog.getByLabel("先読み (Ponder)").uncheck();
  const start = dialog.getByRole("button", { name: "対局開始", exact: true });
  await until(async () => start.isEnabled(), "the engine checked and ready");
  await start.click();

  const panel = page.getByTestId("game-panel");
  await panel.waitFor({ timeout: PATIENCE_MS });
  const config = (await ok("get_game_state")).config;
  check(
    JSON.stringify(config.time_control) ===
      '{"black_time_ms":60000,"white_time_ms":60000,"increment_ms":null,"byoyomi_ms":10000,"black_unlimited":false,"white_unlimited":false}' &&
      config.ponder === false &&
      config.white_engine?.profile_name === builtin.name,
    `the game runs with the dialog's settings (${JSON.stringify(config)})`,
  );
  await until(async () => (await panel.getByTestId("game-status").textContent()) === "対局中", "the engine started");
  await until(async () => turnOf(await ok("get_game_state")) === "Black", "the user's turn");
  const blackClock = panel.getByTestId("clock-black").getByTestId("clock-time");
  await until(async () => /^00:5\d$/.test((await blackClock.textContent()) ?? ""), "black's clock counting down from 01:00");
  check((await panel.getByTestId("pv-message").textContent()) === "あなたの手番です", "the table says whose turn it is");

  await movePiece(page, square(7, 7), square(7, 6));
  await until(async () => {
    const game = await ok("get_game_state");
    return game.moves_played === 2 && turnOf(game) === "Black";
  }, "the engine's answer");
  await until(async () => (await panel.getByTestId("move-number").textContent()) === "3手目", "the engine's move on the page");
  await until(async () => (await panel.getByTestId("pv-row").count()) > 0, "the engine's line in the table");
  check((await panel.getByTestId("pv-row").first().textContent()).startsWith("☖"), "the engine's line is marked as white's");
  const whiteClock = await panel.getByTestId("clock-white").getByTestId("clock-time").textContent();
  check(/^00:[0-5]\d$|^01:00$/.test(whiteClock), `white's clock shows what it has left (${whiteClock})`);
  await page.screenshot({ path: join(shots, "game-against-engine.png") });

  // The notices below go after a few seconds, which a loaded machine can take to get to them.
  await recordToasts(page);
  const noticed = (text) => until(async () => (await recordedToastTexts(page)).some((shown) => shown.includes(text)), `the notice ${text}`);
  const takeBack = panel.getByRole("button", { name: "待った" });
  await until(async () => takeBack.isEnabled(), "待った on the user's turn");
  await takeBack.click();
  await until(async () => (await ok("get_game_state")).moves_played === 0, "both moves taken back");
  await noticed("2手戻しました");
  check(true, "the take-back is told");
  await until(async () => (await panel.getByTestId("move-number").textContent()) === "1手目", "the move number back at the start");

  await panel.getByRole("button", { name: "中断", exact: true }).click();
  const abort = page.getByTestId("abort-dialog");
  await abort.waitFor({ timeout: PATIENCE_MS });
  await abort.getByRole("button", { name: "中断する" }).click();
  const end = page.getByTestId("game-end-dialog");
  await end.waitFor({ timeout: PATIENCE_MS });
  check((await end.textContent()).includes("終局理由: 中断") && (await end.locator(".gp-end-result").count()) === 0, "an abort ends without a result");
  await noticed("対局中断: 中断");
  check(true, "the abort is told with its reason");
  await end.getByRole("button", { name: "終了", exact: true }).click();
  await end.waitFor({ state: "detached", timeout: PATIENCE_MS });
  await page.getByTestId("review-panel").waitFor({ timeout: PATIENCE_MS });
  check((await sessionKind(ok)) === "KifuEdit", "after the abort the record is edited again");
}

// --- "対" during a game: the question, the abort, the game's end dialog and the game dialog. ---
async function newGameDuringAGame(page, ok) {
  let dialog = await openGameDialog(page);
  await dialog.getByTestId("gd-white").getByLabel("人間").check();
  await dialog.getByRole("button", { name: "対局開始", exact: true }).click();
  const panel = page.getByTestId("game-panel");
  await panel.waitFor({ timeout: PATIENCE_MS });
  await until(async () => (await panel.getByTestId("game-status").textContent()) === "対局中", "the game under way");

  await page.getByRole("button", { name: "対局", exact: true }).click();
  const question = page.getByTestId("mode-switch-dialog");
  await question.waitFor({ timeout: PATIENCE_MS });
  check((await question.textContent()).includes("対局を中断しますか？"), "対 during a game asks first");
  await question.getByRole("button", { name: "中断する" }).click();
  const end = page.getByTestId("game-end-dialog");
  await end.waitFor({ timeout: PATIENCE_MS });
  check((await end.textContent()).includes("終局理由: 中断"), "the aborted game shows its end dialog");
  dialog = page.getByTestId("game-dialog");
  await dialog.waitFor({ timeout: PATIENCE_MS });
  check((await sessionKind(ok)) === "KifuEdit", "the abort went back to record editing");
  await settled(end);
  await settled(dialog);
  await page.screenshot({ path: join(shots, "game-aborted-by-new-game.png") });
  // The end comes first: it stands above the game dialog, and closing it leaves that dialog open.
  await end.getByRole("button", { name: "終了", exact: true }).click();
  await end.waitFor({ state: "detached", timeout: PATIENCE_MS });
  check(await dialog.isVisible(), "the game dialog waits behind the end dialog");
  await dialog.getByRole("button", { name: "キャンセル" }).click();
  await dialog.waitFor({ state: "detached", timeout: PATIENCE_MS });
  check((await sessionKind(ok)) === "KifuEdit", "still editing the record");
}

// --- The time settings and the ponder switch over a restart of the browser. ---
async function freePort() {
  const server = net.createServer();
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

async function keptOverRestart() {
  const port = await freePort();
  const run = startProgram(program, ["--serve", "--verbose", "--port", String(port)]);
  const profileFolder = mkdtempSync(join(tmpdir(), "tavum-e2e-chromium-"));
  const launch = () =>
    playwright.chromium.launchPersistentContext(profileFolder, { ...CHROMIUM_OPTIONS, viewport }).then(patientContext);
  let context;
  try {
    const [, url] = await run.waitFor(/Tavum is serving at (http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]{64})/, "the served address");
    context = await launch();
    let page = context.pages()[0] ?? (await context.newPage());
    await page.goto(url);
    let dialog = await openGameDialog(page);
    await dialog.getByLabel("先手の持ち時間").selectOption({ label: "無制限" });
    await dialog.getByLabel("フィッシャー（着手ごとに加算）").check();
    await dialog.getByRole("combobox", { name: "加算" }).selectOption({ label: "5秒" });
    await dialog.getByLabel("先読み (Ponder)").uncheck();
    const stored = await page.evaluate(() => [localStorage.getItem("game-time-settings-v1"), localStorage.getItem("game-ponder-enabled-v1")]);
    check(
      stored[0] === '{"blackMainTimeMinutes":-1,"whiteMainTimeMinutes":10,"expiryMode":"fischer","byoyomiSeconds":30,"incrementSeconds":5}' && stored[1] === "false",
      `the page stores the settings as they change (${stored.join(" ")})`,
    );
    await dialog.getByRole("button", { name: "キャンセル" }).click();
    await context.close();

    context = await launch();
    page = context.pages()[0] ?? (await context.newPage());
    await page.goto(url);
    dialog = await openGameDialog(page);
    const shown = [
      await dialog.getByLabel("先手の持ち時間").inputValue(),
      await dialog.getByLabel("後手の持ち時間").inputValue(),
      await dialog.getByLabel("フィッシャー（着手ごとに加算）").isChecked(),
      await dialog.getByRole("combobox", { name: "加算" }).inputValue(),
      await dialog.getByLabel("先読み (Ponder)").isChecked(),
    ];
    check(JSON.stringify(shown) === '["-1","10",true,"5",false]', `the restarted browser shows the kept settings (${JSON.stringify(shown)})`);
  } finally {
    await context?.close().catch(() => undefined);
    rmSync(profileFolder, { recursive: true, force: true });
    run.cleanup();
  }
}

const browser = await launchChromium(playwright);
try {
  await journey("game-two-humans", humanAgainstHuman, { browser });
  await journey("game-against-engine", againstTheEngine, { browser });
  await journey("game-new-during-game", newGameDuringAGame, { browser });
} finally {
  await browser.close();
}
await keptOverRestart();
