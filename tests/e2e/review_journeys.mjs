// The review panel in Chromium against the browser shell, with TavumEngine as the built-in profile
// (one thread, a small hash): "検討" starts a review whose candidate rows and status arrive, "停止"
// stops it; with stored results and the overwrite question on, "検討" asks first.
//
//   node review_journeys.mjs <tavum program> <ui folder> <screenshot folder>
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { callBackend, check, fail, launchChromium, loadPlaywright, PATIENCE_MS, startServed, until } from "./harness.mjs";

const [program, uiFolder, shots] = process.argv.slice(2);
if (!program || !uiFolder || !shots) fail("usage: review_journeys.mjs <tavum> <ui folder> <screenshot folder>");
mkdirSync(shots, { recursive: true });

const { run, url } = await startServed(program);
const browser = await launchChromium(loadPlaywright(uiFolder));
const page = await browser.newPage({ viewport: { width: 1280, height: 860 } });
const problems = [];
page.on("pageerror", (error) => problems.push(String(error)));
const ok = async (cmd, args = {}) => {
  const answer = await callBackend(page, cmd, args);
  if (!answer.resolved) fail(`${cmd} was refused: ${JSON.stringify(answer.value)}`);
  return answer.value;
};
try {
  await page.goto(url);
  const panel = page.getByTestId("review-panel");
  await panel.waitFor({ timeout: PATIENCE_MS });
  const profiles = await ok("get_engine_profiles_snapshot");
  const builtin = profiles.profiles.find((profile) => profile.builtin);
  check(builtin !== undefined && builtin.path, "the built-in engine is a profile with a path");
  await ok("update_engine_profile_option_values", { id: builtin.id, optionValues: { Threads: { Int: 1 }, USI_Hash: { Int: 16 } } });

  const review = panel.getByRole("button", { name: "検討", exact: true });
  await until(async () => review.isEnabled(), "the engine ready for review");
  await review.click();
  const stop = panel.getByRole("button", { name: "停止", exact: true });
  await stop.waitFor({ timeout: PATIENCE_MS });
  const rows = panel.getByTestId("pv-row");
  await until(async () => (await rows.count()) > 0, "the first candidate row");
  const status = panel.getByTestId("pv-status");
  await until(async () => /^深さ:\d+ nps:\S+ ノード数:\S+ 思考時間:\d+\.\ds$/.test((await status.textContent()) ?? ""), "the search status");
  const first = await status.textContent();
  await until(async () => (await status.textContent()) !== first, "the status moving on");
  check((await panel.locator("select[aria-label=思考時間]").inputValue()) === "30000", "the running review shows its 30 seconds");
  await page.screenshot({ path: join(shots, "review-running.png") });
  await stop.click();
  await review.waitFor({ timeout: PATIENCE_MS });
  check((await ok("is_reviewing")) === false, "停止 stops the review");
  check((await rows.count()) > 0, "the stored lines stay after the stop");

  // With results in the record and the question on, a new review asks first.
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
  await page.screenshot({ path: join(shots, "review-overwrite-question.png") });
  await dialog.getByRole("button", { name: "キャンセル", exact: true }).click();
  check((await ok("is_reviewing")) === false, "キャンセル starts nothing");
  check(problems.length === 0, `the page raised nothing (${problems.join("; ")})`);
} catch (error) {
  await page.screenshot({ path: join(shots, "review-failed.png") }).catch(() => undefined);
  throw error;
} finally {
  await browser.close();
  run.cleanup();
}
