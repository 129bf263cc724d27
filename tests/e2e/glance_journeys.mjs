// What a player reads at a glance, in Chromium against the browser shell with TavumEngine as the
// built-in profile: the stands with one piece per kind, its count and the players' names; the
// board's colour level; the numbered candidate arrows and the sides of the win-rate bar; and the
// game panel against the engine with its ponder row and the declaration card inside the window.
// Each screen is saved to the folder given, to be looked at.
//
//   node glance_journeys.mjs <tavum program> <ui folder> <screenshot folder>
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { boardDrawn, check, fail, launchChromium, loadPlaywright, PATIENCE_MS, startServed, until, watchedPage, backendCaller, lightBuiltinEngine } from "./harness.mjs";

const [program, uiFolder, shots] = process.argv.slice(2);
if (!program || !uiFolder || !shots) fail("usage: glance_journeys.mjs <tavum> <ui folder> <screenshot folder>");
mkdirSync(shots, { recursive: true });

// Eight pawns, a bishop, a gold and a silver in Black's hand; a rook and four pawns in White's.
const handsRecord = [
  "#KIF version=2.0 encoding=UTF-8",
  "先手：羽生善治",
  "後手：藤井聡太",
  "後手の持駒：飛 歩四",
  "  ９ ８ ７ ６ ５ ４ ３ ２ １",
  "+---------------------------+",
  "|v香v桂v銀v金v玉 ・ ・v桂v香|一",
  "| ・v飛 ・ ・ ・ ・ ・v角 ・|二",
  "|v歩v歩v歩 ・ ・ ・ ・ ・ ・|三",
  "| ・ ・ ・ ・ ・ ・ ・ ・ ・|四",
  "| ・ ・ ・ ・ ・ ・ ・ ・ ・|五",
  "| ・ ・ ・ ・ ・ ・ ・ ・ ・|六",
  "| ・ ・ ・ ・ ・ ・ 歩 歩 歩|七",
  "| ・ ・ ・ ・ ・ ・ ・ ・ ・|八",
  "| 香 桂 銀 金 玉 金 銀 桂 香|九",
  "+---------------------------+",
  "先手の持駒：角 金 銀 歩八",
  "先手番",
  "手数----指手---------消費時間--",
  "",
].join("\n");

const { run, url } = await startServed(program);
const browser = await launchChromium(loadPlaywright(uiFolder));
const { page, problems } = await watchedPage(browser, { viewport: { width: 1280, height: 860 } });
const ok = backendCaller(page);
const shoot = async (name) => page.screenshot({ path: join(shots, name) });
const board = page.getByTestId("board-view");
const boardShot = async (name) => board.screenshot({ path: join(shots, name) });
try {
  await page.goto(url);
  await page.getByTestId("review-panel").waitFor({ timeout: PATIENCE_MS });
  await lightBuiltinEngine(ok);

  // --- The stands: each kind once with its count, the names and marks beside them. ---
  const path = join(run.home, "hands.kif");
  writeFileSync(path, handsRecord);
  await ok("open_kifu_file", { path });
  await boardDrawn(page);
  await until(async () => (await page.locator('[data-piece^=\'{"Hand"\']').count()) > 0, "the hands drawn");
  const counts = await page.locator("[data-testid=kind-counts] text").allTextContents();
  check(JSON.stringify(counts.sort()) === JSON.stringify(["4", "8"]), `one count per kind of more than one piece (${counts})`);
  check((await page.locator('[data-piece^=\'{"Hand":["Black","Pawn"]\']').count()) === 1, "eight pawns in hand are drawn as one pawn");
  check((await page.getByTestId("near-stand-name").textContent()) === "☗先手 羽生善治", "Black's name by the near stand");
  check((await page.getByTestId("far-stand-name").textContent()) === "☖後手 藤井聡太", "White's name by the far stand");
  await shoot("stands.png");
  await boardShot("stands-board.png");

  // --- The board's colour level, 0 and 10. ---
  for (const level of [0, 10]) {
    await until(async () => (await page.evaluate(() => document.querySelector('[data-testid="board-image"]')?.getAttribute("href"))) !== null, "the board picture");
    // The level's picture is resampled a moment after the change and replaces the one shown then:
    // the picture before the change is the one to see replaced, since the new one may be in before
    // the journey gets to look.
    const before = await page.getByTestId("board-image").getAttribute("href");
    await ok("set_board_level", { level });
    await until(async () => (await page.getByTestId("board-image").getAttribute("href")) !== before || level === 0, `the level ${level} picture`);
    await boardShot(`board-level-${level}.png`);
  }
  await ok("set_board_level", { level: 0 });

  // --- Candidates: arrows by rank and the win-rate bar's sides. ---
  await ok("create_new_kifu");
  await boardDrawn(page);
  const panel = page.getByTestId("review-panel");
  const review = panel.getByRole("button", { name: "検討", exact: true });
  await until(async () => review.isEnabled(), "the engine ready for review");
  await review.click();
  const rows = panel.getByTestId("pv-row");
  await until(async () => (await rows.count()) >= 3, "three candidate lines");
  await page.getByTestId("win-rate-bar").waitFor({ timeout: PATIENCE_MS });
  await until(async () => (await page.locator("[data-testid=arrow-layer] [data-arrow]").count()) >= 3, "three arrows");
  const ranks = await page.locator("[data-testid=arrow-layer] [data-arrow-rank]").evaluateAll((marks) => marks.map((mark) => mark.getAttribute("data-arrow-rank")));
  check(new Set(ranks).size === ranks.length && ranks.includes("1") && ranks.includes("2"), `each arrow carries its own rank (${ranks})`);
  check((await page.getByTestId("win-rate-sente").textContent()).includes("☗") && (await page.getByTestId("win-rate-gote").textContent()).includes("☖"), "the bar's sides are marked");
  await shoot("candidates.png");
  await panel.getByRole("button", { name: "停止", exact: true }).click();
  await review.waitFor({ timeout: PATIENCE_MS });

  // --- A game against the engine with ponder: the panel, its ponder row and the declaration card. ---
  await page.getByRole("button", { name: "対局", exact: true }).click();
  const dialog = page.getByTestId("game-dialog");
  await dialog.waitFor({ timeout: PATIENCE_MS });
  check((await dialog.getByTestId("gd-margin-note").textContent()).includes("1秒の猶予"), "the dialog says how time-up is judged");
  await dialog.evaluate((shown) => Promise.all(shown.getAnimations({ subtree: true }).map((animation) => animation.finished)));
  await shoot("game-dialog.png");
  const ponder = dialog.getByLabel("先読み (Ponder)");
  if ((await ponder.count()) > 0 && !(await ponder.isChecked())) await ponder.check();
  await dialog.getByRole("button", { name: "対局開始", exact: true }).click();
  // The reviewed record counts as changed: the game asks whether to save it first.
  const game = page.getByTestId("game-panel");
  const dontSave = page.getByRole("button", { name: "保存しない", exact: true });
  await until(async () => (await game.count()) > 0 || (await dontSave.count()) > 0, "the game or the save question");
  if ((await dontSave.count()) > 0) await dontSave.click();
  await game.waitFor({ timeout: PATIENCE_MS });
  await until(async () => (await game.getByTestId("game-status").textContent()) === "対局中", "the game under way");
  const pressSquare = async (inner) => {
    const box = await page.locator(`[data-square="${inner}"]`).boundingBox();
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  };
  await pressSquare(6 * 9 + 6);
  await page.getByTestId("selection").waitFor({ timeout: PATIENCE_MS });
  await pressSquare(6 * 9 + 5);
  await until(async () => {
    const state = await ok("get_game_state");
    return state.moves_played >= 2 && state.state?.Playing?.current_turn === "Black";
  }, "the engine's answer");
  await until(async () => (await game.getByTestId("pv-row").count()) > 0, "the engine's thinking row");
  // The ponder row's rank cell holds its mark whole, beside the move rather than under it. The
  // engine restarts its pondering now and then, so the row is caught while it is there.
  const cut = await until(
    async () =>
      game.evaluate(async (panel) => {
        const cell = [...panel.querySelectorAll("[data-testid=pv-row] td:first-child")].find((td) => td.textContent.includes("先読"));
        return cell ? { cut: cell.scrollWidth > cell.clientWidth } : null;
      }),
    "the engine's ponder row",
  );
  check(!cut.cut, "the ponder row's rank cell is wide enough for ☖先読");
  await shoot("game-ponder.png");
  await page.setViewportSize({ width: 1024, height: 640 });
  await game.getByRole("button", { name: "入玉宣言", exact: true }).hover();
  const card = page.getByTestId("impasse-card");
  await card.waitFor({ timeout: PATIENCE_MS });
  const box = await card.boundingBox();
  check(box.y >= 0 && box.y + box.height <= 640, `the declaration card lies inside the window (${Math.round(box.y)}..${Math.round(box.y + box.height)})`);
  check((await card.textContent()).includes("後手: 宣言不可"), "both sides' conditions are in the card");
  await shoot("game-panel.png");
  check(problems.length === 0, `the page raised nothing (${problems.join("; ")})`);
} catch (error) {
  await page.screenshot({ path: join(shots, "glance-failed.png") }).catch(() => undefined);
  throw error;
} finally {
  await browser.close();
  run.cleanup();
}
