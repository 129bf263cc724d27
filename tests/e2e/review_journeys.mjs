// The review panel in Chromium against the browser shell, with TavumEngine as the built-in profile
// (one thread, a small hash): "検討" starts a review whose candidate rows, status and win-rate bar
// arrive and move on, "停止" stops it; with stored results and the overwrite question on, "検討"
// asks first; a scripted engine registered as a profile that fails at start gives one toast and
// the button back. Screenshots of the panel idle, running and asking go to the folder given.
//
//   node review_journeys.mjs <tavum program> <ui folder> <screenshot folder> <fake engine program>
import { mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { boardDrawn, check, fail, launchChromium, loadPlaywright, PATIENCE_MS, startServed, until, watchedPage, backendCaller, lightBuiltinEngine } from "./harness.mjs";

const [program, uiFolder, shots, fakeEngine] = process.argv.slice(2);
if (!program || !uiFolder || !shots || !fakeEngine) {
  fail("usage: review_journeys.mjs <tavum> <ui folder> <screenshot folder> <fake engine>");
}
mkdirSync(shots, { recursive: true });

// A folder of its own for one scripted engine: the link "engine" to the fake engine beside the
// "script.txt" it plays.
function fakeEngineFolder(script) {
  const folder = mkdtempSync(join(tmpdir(), "tavum-review-engine-"));
  symlinkSync(fakeEngine, join(folder, "engine"));
  writeFileSync(join(folder, "script.txt"), script);
  return folder;
}
// Answers the information check (usi … quit), then ends as soon as a session asks it to get ready.
const failingAtStart = fakeEngineFolder("expect usi\nsend id name Broken\nsend usiok\nawait isready\nexit 1\n");

const { run, url } = await startServed(program);
const browser = await launchChromium(loadPlaywright(uiFolder));
const { page, problems } = await watchedPage(browser, { viewport: { width: 1280, height: 860 } });
const ok = backendCaller(page);
const shoot = async (name) => page.screenshot({ path: join(shots, name) });
try {
  await page.goto(url);
  const panel = page.getByTestId("review-panel");
  await panel.waitFor({ timeout: PATIENCE_MS });
  const builtin = await lightBuiltinEngine(ok);

  // --- Idle: the chosen engine, "検討", and the empty table. ---
  const review = panel.getByRole("button", { name: "検討", exact: true });
  await until(async () => review.isEnabled(), "the engine ready for review");
  check((await panel.locator("select[aria-label=エンジン]").inputValue()) === builtin.name, "the first profile is chosen");
  check((await panel.getByTestId("pv-message").textContent()) === "読み筋はまだありません", "the idle table says it has no lines yet");
  check((await panel.locator("select[aria-label=思考時間]").count()) === 0, "the think time is offered only while a review runs");
  await boardDrawn(page);
  await shoot("review-idle.png");

  // --- Running: rows, the status and the bar move on; the running controls show. ---
  const bar = page.getByTestId("win-rate-bar");
  check((await bar.count()) === 0, "no win-rate bar before anything is evaluated");
  await review.click();
  const stop = panel.getByRole("button", { name: "停止", exact: true });
  await stop.waitFor({ timeout: PATIENCE_MS });
  const rows = panel.getByTestId("pv-row");
  await until(async () => (await rows.count()) > 0, "the first candidate row");
  const firstRow = await rows.first().locator("td").allTextContents();
  check(firstRow[0] === "1" && /^☗/.test(firstRow[1]) && firstRow[2] !== "", `the first row ranks a Black move with its score (${firstRow})`);
  const status = panel.getByTestId("pv-status");
  await until(async () => /^深さ:\d+ nps:\S+ ノード数:\S+ 思考時間:\d+\.\ds$/.test((await status.textContent()) ?? ""), "the search status");
  const firstStatus = await status.textContent();
  await until(async () => (await status.textContent()) !== firstStatus, "the status moving on");
  await bar.waitFor({ timeout: PATIENCE_MS });
  const label = await page.getByTestId("win-rate-label").textContent();
  check(label !== "", `the win-rate bar shows the review's evaluation (${label})`);
  check((await panel.locator("select[aria-label=思考時間]").inputValue()) === "30000", "the running review shows its 30 seconds");
  check((await panel.locator("select[aria-label=候補]").inputValue()) === "3", "the running review shows its 3 candidates");
  check(await panel.locator("select[aria-label=エンジン]").isDisabled(), "the engine cannot change while the review runs");
  await until(async () => (await rows.count()) >= 2, "more than one candidate line");
  await shoot("review-running.png");
  await stop.click();
  await review.waitFor({ timeout: PATIENCE_MS });
  check((await ok("is_reviewing")) === false, "停止 stops the review");
  check((await rows.count()) > 0, "the stored lines stay after the stop");

  // --- With results in the record and the question on, a new review asks first. ---
  await ok("set_confirm_analysis_overwrite", { enabled: true });
  await review.click();
  const dialog = page.getByTestId("overwrite-dialog");
  await dialog.waitFor({ timeout: PATIENCE_MS });
  check((await dialog.textContent()).includes("既に解析・検討データがあります。"), "the overwrite question shows");
  await dialog.evaluate((shown) => Promise.all(shown.getAnimations().map((animation) => animation.finished)));
  // The shade covers the record pane too: nothing drawn after the panel shows through it.
  check(
    await page.evaluate(() => document.elementFromPoint(innerWidth - 20, innerHeight / 2)?.classList.contains("dialog-overlay")),
    "the question's shade is over the record pane",
  );
  await shoot("review-overwrite-question.png");
  await dialog.getByRole("button", { name: "キャンセル", exact: true }).click();
  await dialog.waitFor({ state: "detached", timeout: PATIENCE_MS });
  check((await ok("is_reviewing")) === false, "キャンセル starts nothing");
  await ok("set_confirm_analysis_overwrite", { enabled: false });

  // --- An engine that fails at start: one toast, and "検討" again. ---
  const id = await ok("add_engine_profile");
  await ok("update_engine_profile_path", { id, path: join(failingAtStart, "engine") });
  const broken = (await ok("get_engine_profiles_snapshot")).profiles.find((profile) => profile.id === id);
  await panel.locator("select[aria-label=エンジン]").selectOption(broken.name);
  const infoOf = async () => (await ok("get_engine_profiles_snapshot")).profiles.find((profile) => profile.id === id).info;
  await until(async () => {
    const info = await infoOf();
    return info !== null && typeof info === "object" && "Fetched" in info;
  }, "the scripted engine's information, fetched once it is chosen");
  await until(async () => review.isEnabled(), "the scripted engine ready for review");
  const toasts = page.locator('[data-testid="toast"].toast-error');
  check((await toasts.count()) === 0, "no error told before the failing start");
  await review.click();
  await until(async () => (await toasts.count()) > 0, "the engine-error toast");
  await review.waitFor({ timeout: PATIENCE_MS });
  // A later refetch of the session brings the same error phase again: it must not be told twice.
  const nodeId = Object.values((await ok("get_snapshot")).session.active)[0].workspace.move_tree.current_id;
  await ok("set_comment", { nodeId, comment: "再取得" });
  await panel.getByTestId("comment-dot").waitFor({ timeout: PATIENCE_MS });
  const told = await toasts.allTextContents();
  check(told.length === 1, `exactly one toast for the failed start (${told.join(" | ")})`);
  check((await ok("is_reviewing")) === false, "the failed review is not running");

  // --- A narrowing pane folds the actions into the overflow menu from the right. ---
  const shownActions = async () => {
    const labels = [];
    for (const label of ["本譜へ", "貼付", "コメント"]) {
      if ((await panel.getByRole("button", { name: label, exact: true }).count()) > 0) labels.push(label);
    }
    return labels.join(",");
  };
  const overflow = panel.getByRole("button", { name: "その他", exact: true });
  check((await shownActions()) === "本譜へ,貼付,コメント" && (await overflow.count()) === 0, "a wide pane shows every action");
  const folded = [];
  for (let width = 1280; width >= 560 && folded.at(-1) !== ""; width -= 40) {
    await page.setViewportSize({ width, height: 860 });
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    const shown = await shownActions();
    if (shown !== (folded.at(-1) ?? "本譜へ,貼付,コメント")) folded.push(shown);
  }
  check(JSON.stringify(folded) === JSON.stringify(["本譜へ,貼付", "本譜へ", ""]), `the actions fold コメント, then 貼付, then 本譜へ (${JSON.stringify(folded)})`);
  await overflow.click();
  const entries = await page.getByRole("menu").getByRole("menuitem").allTextContents();
  check(JSON.stringify(entries) === JSON.stringify(["本譜へ", "貼付", "コメント ●"]), `the menu holds them in order, the comment's dot kept (${entries})`);
  await page.keyboard.press("Escape");
  await shoot("review-narrow.png");
  check(problems.length === 0, `the page raised nothing (${problems.join("; ")})`);
} catch (error) {
  await page.screenshot({ path: join(shots, "review-failed.png") }).catch(() => undefined);
  throw error;
} finally {
  await browser.close();
  run.cleanup();
  rmSync(failingAtStart, { recursive: true, force: true });
}
