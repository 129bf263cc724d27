// The start-position edit panel in Chromium against the browser shell: entered from the title bar,
// the "駒なし" reset asked first and applied, a double pawn that shuts "確定" with its reason, a
// cancel that brings the record back, and a finish that makes the edited placement the record's
// start.
//
//   node start_position_journeys.mjs <tavum program> <ui folder> <screenshot folder>
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { callBackend, check, fail, launchChromium, loadPlaywright, PATIENCE_MS, startServed, until, watchedPage } from "./harness.mjs";

const [program, uiFolder, shots] = process.argv.slice(2);
if (!program || !uiFolder || !shots) fail("usage: start_position_journeys.mjs <tavum> <ui folder> <screenshot folder>");
mkdirSync(shots, { recursive: true });

// Board squares as the page marks them: file index * 9 + row index ("5g" is file 5, row 7).
const inner = (name) => (Number(name[0]) - 1) * 9 + (name.charCodeAt(1) - 97);

const { run, url } = await startServed(program);
const browser = await launchChromium(loadPlaywright(uiFolder));
const { page, problems } = await watchedPage(browser, { viewport: { width: 1280, height: 860 } });
try {
  await page.goto(url);
  await page.getByTestId("board-view").waitFor({ timeout: PATIENCE_MS });

  const panel = page.getByTestId("start-position-panel");
  const resetDialog = page.getByTestId("reset-dialog");
  const piecesOnBoard = () => page.locator(`[data-testid="pieces"] [data-piece*='"Square"']`).count();
  const pieceAt = (name) => page.locator(`[data-piece='{"Square":{"inner":${inner(name)}}}']`);
  const sessionType = async () => (await callBackend(page, "get_session_type")).value;
  async function pressSquare(name) {
    const box = await page.locator(`[data-square="${inner(name)}"]`).boundingBox();
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  }
  // The two presses one right after the other: the backend applies them in the order they were sent.
  async function movePiece(from, to) {
    await pressSquare(from);
    await pressSquare(to);
    await until(async () => (await pieceAt(to).count()) === 1 && (await pieceAt(from).count()) === 0, `the piece from ${from} on ${to}`);
  }
  const enterEdit = async () => {
    await page.getByRole("button", { name: "初期局面編集", exact: true }).click();
    await panel.waitFor({ timeout: PATIENCE_MS });
  };
  await until(async () => (await piecesOnBoard()) === 40, "the even game's forty pieces");

  // A record without moves enters the edit at once.
  await enterEdit();
  check((await sessionType()) === "StartPositionEdit", "初 starts the start-position edit on an empty record");
  await page.screenshot({ path: join(shots, "start-position-panel.png") });

  // "駒なし" asks first; キャンセル leaves the placement alone, 適用 empties the board.
  await panel.getByRole("button", { name: "駒なし", exact: true }).click();
  await resetDialog.waitFor({ timeout: PATIENCE_MS });
  check(
    (await resetDialog.textContent()).includes("現在の盤面を破棄して「駒なし」の初期配置に変更します。"),
    "the reset names its layout in the question",
  );
  await resetDialog.evaluate((dialog) => Promise.all(dialog.getAnimations().map((animation) => animation.finished)));
  // The shade covers the record pane too: nothing drawn after the panel shows through it.
  check(
    await page.evaluate(() => document.elementFromPoint(innerWidth - 20, innerHeight / 2)?.classList.contains("dialog-overlay")),
    "the question's shade is over the record pane",
  );
  await page.screenshot({ path: join(shots, "start-position-reset-question.png") });
  await resetDialog.getByRole("button", { name: "キャンセル", exact: true }).click();
  await resetDialog.waitFor({ state: "detached", timeout: PATIENCE_MS });
  check((await piecesOnBoard()) === 40, "a declined reset keeps every piece");
  await panel.getByRole("button", { name: "駒なし", exact: true }).click();
  await resetDialog.getByRole("button", { name: "適用", exact: true }).click();
  await until(async () => (await piecesOnBoard()) === 0, "the empty board");
  check(!(await resetDialog.isVisible()), "the question closes on 適用");

  // Cancel brings the record back as it was.
  await panel.getByRole("button", { name: "キャンセル", exact: true }).click();
  await panel.waitFor({ state: "detached", timeout: PATIENCE_MS });
  check((await sessionType()) === "KifuEdit", "キャンセル returns to record editing");
  await until(async () => (await piecesOnBoard()) === 40, "the even game back after the cancel");

  // A second black pawn on file 5 shuts 確定 and says why.
  await enterEdit();
  await movePiece("4g", "5f");
  const error = page.getByTestId("start-position-error");
  await error.waitFor({ timeout: PATIENCE_MS });
  check((await error.textContent()) === "5筋に二歩があります", "the header names the double pawn on file 5");
  const finish = panel.getByRole("button", { name: "確定", exact: true });
  check(await finish.isDisabled(), "確定 is disabled while the pawns are doubled");
  await page.getByTestId("spe-finish").hover();
  const tooltip = page.getByTestId("spe-finish").getByRole("tooltip");
  await until(() => tooltip.isVisible(), "the disabled finish's tooltip");
  check((await tooltip.textContent()) === "エラーを解消してください", "its tooltip asks to mend the error");
  await page.screenshot({ path: join(shots, "start-position-double-pawn.png") });

  // Mended, the placement and the side to move become the record's start.
  await movePiece("5f", "4f");
  await error.waitFor({ state: "detached", timeout: PATIENCE_MS });
  check(await finish.isEnabled(), "確定 opens once the placement is legal");
  await panel.getByTestId("spe-turn").getByRole("button", { name: "後手", exact: true }).click();
  await until(
    async () => (await panel.getByTestId("spe-turn").getByRole("button", { name: "後手" }).getAttribute("aria-pressed")) === "true",
    "White to move",
  );
  await finish.click();
  await panel.waitFor({ state: "detached", timeout: PATIENCE_MS });
  check((await sessionType()) === "KifuEdit", "確定 returns to record editing");
  const session = (await callBackend(page, "get_session_snapshot")).value;
  const workspace = session.active.KifuEdit.workspace;
  check(workspace.turn === "White", "the record starts with White to move");
  check((await pieceAt("4f").count()) === 1 && (await pieceAt("4g").count()) === 0, "the moved pawn stays where it was put");
  check(problems.length === 0, `the page raised nothing (${problems.join("; ")})`);
} catch (error) {
  await page.screenshot({ path: join(shots, "start-position-failed.png") }).catch(() => undefined);
  throw error;
} finally {
  await browser.close();
  run.cleanup();
}
