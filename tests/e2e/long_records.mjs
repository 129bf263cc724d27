// Long records in Chromium against the browser shell: a 100,000-ply record opens with only the
// move list's rows in view on the page and steps by key, and holding the next-move key for 100
// moves on a record of about ten thousand nodes ends on move 100, twenty times over. Screenshots
// go to the folder given.
//
//   node long_records.mjs <tavum program> <ui folder> <screenshot folder>
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { PATIENCE_MS, callBackend, check, currentPly, fail, launchChromium, loadPlaywright, until, onServedPage } from "./harness.mjs";
import { shuffleKif, tenThousandNodes } from "./long_record_text.mjs";

const [program, uiFolder, shots] = process.argv.slice(2);
if (!program || !uiFolder || !shots) fail("usage: long_records.mjs <tavum> <ui folder> <screenshot folder>");
mkdirSync(shots, { recursive: true });

const HOLD_RUNS = 20;
const HOLD_MOVES = 100;

const browser = await launchChromium(loadPlaywright(uiFolder));

async function withRecord(journey, text, body) {
  const folder = mkdtempSync(join(tmpdir(), "tavum-long-"));
  try {
    await onServedPage({ browser, program, shots, name: journey, page: { consoleErrors: true } }, async ({ url, page, problems }) => {
      await page.goto(url);
      await page.getByTestId("app-root").waitFor({ timeout: PATIENCE_MS });
      const path = join(folder, `${journey}.kif`);
      writeFileSync(path, text);
      const opened = await callBackend(page, "open_kifu_file", { path });
      check(opened.resolved, `the record opens (${JSON.stringify(opened.value)})`);
      await page.locator(".move-row").nth(4).waitFor({ timeout: PATIENCE_MS });
      await body(page);
      check(problems.length === 0, `the page reported no errors (${problems.join(" | ")})`);
    });
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

const rowCount = (page) => page.locator(".move-row").count();

// A hundred thousand plies: the list says how many rows it has but puts only those in view on the
// page, and a step by key moves the current row.
await withRecord("hundred-thousand", shuffleKif(100_000), async (page) => {
  const list = page.getByTestId("move-list");
  check((await list.getAttribute("aria-rowcount")) === "100001", "the list counts the start and every ply");
  const drawn = await rowCount(page);
  check(drawn < 200, `only the rows in view are on the page (${drawn})`);
  await page.keyboard.press("ArrowRight");
  await until(async () => (await currentPly(page)) === "1", "move 1 after one step");
  await page.screenshot({ path: join(shots, "hundred-thousand.png") });
});

// Held: key presses as fast as the page takes them, then the key let go; the record must end on
// the hundredth move each time, in the page and in the backend.
await withRecord("held-key", tenThousandNodes(), async (page) => {
  const root = await page.locator(".move-row").first().getAttribute("data-node-id");
  for (let run = 1; run <= HOLD_RUNS; run++) {
    const back = await callBackend(page, "navigate", { nodeId: root, animationMode: "None" });
    check(back.resolved, `run ${run}: back to the start (${JSON.stringify(back.value)})`);
    await until(async () => (await currentPly(page)) === "0", `run ${run}: the start shown`);
    for (let i = 0; i < HOLD_MOVES; i++) await page.keyboard.down("ArrowRight");
    await page.keyboard.up("ArrowRight");
    await until(async () => (await currentPly(page)) === String(HOLD_MOVES), `run ${run}: move ${HOLD_MOVES} shown`);
    const session = await callBackend(page, "get_session_snapshot");
    const workspace = session.value.active.KifuEdit.workspace;
    check(
      Number(workspace.move_list.current_index) === HOLD_MOVES,
      `run ${run}: the backend stands on move ${HOLD_MOVES} (${workspace.move_list.current_index})`,
    );
  }
  await page.screenshot({ path: join(shots, "held-key.png") });
});

await browser.close();
console.log("long records: all journeys passed");
