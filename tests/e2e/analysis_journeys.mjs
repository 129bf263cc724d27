// Record analysis in Chromium against the browser shell, with TavumEngine as the built-in profile
// (one thread, a small hash, one to three seconds a position): "解" opens the analysis dialog on a 20-move
// record, a chosen range is analysed with the progress panel showing, the completion toast comes
// and record editing returns with exactly the range's positions analysed in the record; a second
// analysis over those results asks first and is stopped, keeping what it analysed. A record that
// starts at move 37 shows the same numbers in the dialog as the analysis gives its positions.
//
//   node analysis_journeys.mjs <tavum program> <ui folder> <screenshot folder>
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { check, fail, launchChromium, loadPlaywright, PATIENCE_MS, recordedToastTexts, recordToasts, startServed, until, watchedPage, backendCaller, lightBuiltinEngine } from "./harness.mjs";

const [program, uiFolder, shots] = process.argv.slice(2);
if (!program || !uiFolder || !shots) fail("usage: analysis_journeys.mjs <tavum> <ui folder> <screenshot folder>");
mkdirSync(shots, { recursive: true });

const twentyMoves =
  "startpos moves 7g7f 3c3d 2g2f 4c4d 2f2e 2b3c 3i4h 3a2b 5i6h 5a6b 6h7h 6b7b 1g1f 1c1d 9g9f 9c9d 4g4f 7a6b 4i5h 4a3b";
const fromMove37 = "sfen lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 37 moves 7g7f 3c3d 2g2f";

const folder = mkdtempSync(join(tmpdir(), "tavum-analysis-"));
const { run, url } = await startServed(program);
const browser = await launchChromium(loadPlaywright(uiFolder));
const { page, problems } = await watchedPage(browser, { viewport: { width: 1280, height: 860 } });
await recordToasts(page);
const ok = backendCaller(page);
const toastSeen = async (text) => (await recordedToastTexts(page)).some((shown) => shown.includes(text));

const dialog = page.getByTestId("analysis-dialog");
const field = (label) => dialog.getByLabel(label, { exact: true });

async function openRecord(name, text, rows) {
  const path = join(folder, name);
  writeFileSync(path, text);
  await ok("open_kifu_file", { path });
  await until(async () => (await page.locator(".move-row").count()) === rows, `${rows} rows of ${name}`);
}

async function openDialog() {
  await page.getByRole("button", { name: "解析", exact: true }).click();
  await dialog.waitFor({ timeout: PATIENCE_MS });
  await dialog.evaluate((shown) => Promise.all(shown.getAnimations().map((animation) => animation.finished)));
}

// Types the range the way a user does: each number, then on to the next control.
async function chooseRange(start, end) {
  await field("開始手数").fill(String(start));
  await field("開始手数").press("Tab");
  await field("終了手数").fill(String(end));
  await field("終了手数").press("Tab");
}

// The analysed positions, by their move numbers as the dialog counts them (SFEN move number - 1).
async function analysedMoveNumbers() {
  const session = await ok("get_session_snapshot");
  const workspace = session.active.KifuEdit.workspace;
  const analysed = new Set(Object.keys(workspace.kifu.node_analyses));
  return workspace.move_list.items.filter((item) => analysed.has(item.node_id)).map((item) => Math.max(0, item.ply - 1));
}

async function analyse(start, end) {
  await chooseRange(start, end);
  const startButton = dialog.getByRole("button", { name: "解析開始", exact: true });
  await until(async () => startButton.isEnabled(), "the engine ready for analysis");
  await startButton.click();
  const panel = page.getByTestId("analysis-panel");
  await panel.waitFor({ timeout: PATIENCE_MS });
  return panel;
}

async function completes() {
  await page.getByTestId("review-panel").waitFor({ timeout: PATIENCE_MS });
  await until(() => toastSeen("解析が完了しました"), "the completion toast");
  check((await ok("get_session_type")) === "KifuEdit", "the analysis returns to record editing");
}

try {
  await page.goto(url);
  await page.getByTestId("review-panel").waitFor({ timeout: PATIENCE_MS });
  const builtin = await lightBuiltinEngine(ok);

  // --- A 20-move record: moves 3 to 6 analysed at one second each. ---
  await openRecord("twenty.sfen", twentyMoves, 21);
  await openDialog();
  check((await field("開始手数").inputValue()) === "0" && (await field("終了手数").inputValue()) === "20", "the dialog offers the whole record, 0 to 20");
  await dialog.getByLabel("思考時間", { exact: true }).selectOption("1");
  await page.screenshot({ path: join(shots, "analysis-dialog.png") });
  const panel = await analyse(3, 6);
  check(
    (await panel.getByTestId("analysis-summary").textContent()) === `${builtin.name} | 1秒/手 | 候補1手 | 3〜6手`,
    "the summary names the engine, the time, the candidates and the range",
  );
  await until(async () => (await panel.getByTestId("analysis-phase").textContent()) === "解析中", "the analysis running");
  await until(async () => (await panel.getByTestId("pv-row").count()) > 0, "the lines of the position analysed");
  await until(async () => /^[1-4]\/4$/.test(await panel.getByTestId("analysis-count").textContent()), "the first of four positions done");
  await page.screenshot({ path: join(shots, "analysis-running.png") });
  check(await toastSeen("解析を開始しました"), "the start is told");
  await completes();
  const twenty = await analysedMoveNumbers();
  check(JSON.stringify(twenty) === "[3,4,5,6]", `the record holds the analyses of moves 3 to 6 (${twenty})`);

  // --- Over those results, with the question on: asked first, then stopped after its first position.
  // Eleven positions at three seconds each, so that the analysis cannot end on its own while the
  // stop question is open, however slow the machine. ---
  await ok("set_confirm_analysis_overwrite", { enabled: true });
  await openDialog();
  await dialog.getByLabel("思考時間", { exact: true }).selectOption("3");
  await chooseRange(10, 20);
  await dialog.getByRole("button", { name: "解析開始", exact: true }).click();
  const overwrite = page.getByTestId("overwrite-dialog");
  await overwrite.waitFor({ timeout: PATIENCE_MS });
  check((await dialog.count()) === 1, "the analysis dialog stays open under the overwrite question");
  await overwrite.getByRole("button", { name: "続行", exact: true }).click();
  const stopped = page.getByTestId("analysis-panel");
  await stopped.waitFor({ timeout: PATIENCE_MS });
  check((await dialog.count()) === 0 && (await overwrite.count()) === 0, "続行 closes both dialogs");
  await until(async () => /^([1-9]|1[01])\/11$/.test(await stopped.getByTestId("analysis-count").textContent()), "the first of eleven positions done");
  await stopped.getByRole("button", { name: "中断", exact: true }).click();
  const question = page.getByTestId("analysis-stop-dialog");
  await question.waitFor({ timeout: PATIENCE_MS });
  await question.evaluate((shown) => Promise.all(shown.getAnimations().map((animation) => animation.finished)));
  await page.screenshot({ path: join(shots, "analysis-stop-question.png") });
  await question.getByRole("button", { name: "中断する", exact: true }).click();
  await page.getByTestId("review-panel").waitFor({ timeout: PATIENCE_MS });
  await until(() => toastSeen("解析を中断しました"), "the stop toast");
  const kept = await analysedMoveNumbers();
  check(
    kept.includes(10) && kept.every((number) => [3, 4, 5, 6].includes(number) || (number >= 10 && number <= 20)),
    `the positions analysed before the stop stay, beside the earlier ones (${kept})`,
  );
  await ok("set_confirm_analysis_overwrite", { enabled: false });

  // --- A record that starts at move 37: the dialog's numbers are the analysed positions' numbers. ---
  await openRecord("late.sfen", fromMove37, 4);
  await openDialog();
  check(
    (await field("開始手数").inputValue()) === "36" && (await field("終了手数").inputValue()) === "39",
    "a record that starts at move 37 offers 36 to 39",
  );
  await dialog.getByLabel("思考時間", { exact: true }).selectOption("1");
  await analyse(37, 38);
  await completes();
  const late = await analysedMoveNumbers();
  check(JSON.stringify(late) === "[37,38]", `the range 37 to 38 analyses the positions the dialog numbers 37 and 38 (${late})`);

  // --- A record without moves: the fields come back to its one position. ---
  await ok("create_new_kifu");
  await until(async () => (await page.locator(".move-row").count()) === 1, "the new record's one row");
  await openDialog();
  check(
    (await field("開始手数").inputValue()) === "0" && (await field("終了手数").inputValue()) === "0",
    "a record without moves offers only its start position, not the range before",
  );
  await dialog.getByRole("button", { name: "キャンセル", exact: true }).click();
  check((await dialog.count()) === 0, "キャンセル closes the dialog");
  check(problems.length === 0, `the page raised nothing (${problems.join("; ")})`);
} catch (error) {
  await page.screenshot({ path: join(shots, "analysis-failed.png") }).catch(() => undefined);
  throw error;
} finally {
  await browser.close();
  run.cleanup();
  rmSync(folder, { recursive: true, force: true });
}
