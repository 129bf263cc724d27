// The board in Chromium against the browser shell: moves by clicks, the promotion choice, the
// flipped geometry, the rotation of start-position edit and the piece sound. The move is the
// backend's own; journeys that need a state a click cannot reach quickly (an open promotion choice,
// a flipped board) get it by rewriting the snapshot the page reads, and check the calls the page
// sends.
//
//   node board_journeys.mjs <tavum program> <ui folder> <screenshot folder>
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { check, fail, launchChromium, loadPlaywright, PATIENCE_MS, onServedPage, routeBackend } from "./harness.mjs";

const [program, uiFolder, shots] = process.argv.slice(2);
if (!program || !uiFolder || !shots) fail("usage: board_journeys.mjs <tavum> <ui folder> <screenshot folder>");
mkdirSync(shots, { recursive: true });

const playwright = loadPlaywright(uiFolder);
const browser = await launchChromium(playwright);

// The layout's numbers the drawing must follow (the unit tests pin them to the geometry module).
const totalWidth = 15.7351;
const gridX = [205, 486, 774, 1063, 1351, 1640, 1929, 2218, 2506, 2787];
const gridY = [153, 449, 753, 1071, 1387, 1705, 2022, 2340, 2649, 2946];
const unit = (gridY[9] - gridY[0]) / 9;
const gridLeft = 3.745;
const gridTop = 0.5;

// Every call the page makes, in order; `rewrite` may change the backend's answers by command name
// (the harness's route asks the backend for those whole, not as a difference from the answer before,
// which has no value to change).
async function openBoard(url, page, rewrite = {}) {
  const route = await routeBackend(page, { rewrite });
  await page.goto(url);
  await page.getByTestId("board-view").waitFor({ timeout: PATIENCE_MS });
  await page.locator('[data-testid="pieces"] [data-piece]').first().waitFor({ timeout: PATIENCE_MS });
  return route.calls;
}

// The workspace inside a snapshot's session, whatever the session's kind.
const workspaceOf = (session) => Object.values(session.active)[0].workspace;
function rewriteSession(change) {
  const apply = (answer) => {
    if (!answer.resolved) return answer;
    const value = structuredClone(answer.value);
    change(value.session ?? value);
    return { ...answer, value };
  };
  return { get_snapshot: apply, get_session_snapshot: apply };
}

// Polls the test's own record of calls until `done()` holds.
async function until(done, what) {
  const started = Date.now();
  while (!done()) {
    if (Date.now() - started > PATIENCE_MS) fail(`${what} never came`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

const pieceAt = (page, inner) => page.locator(`[data-piece='{"Square":{"inner":${inner}}}']`);
const squareAt = (page, inner) => page.locator(`[data-square="${inner}"]`);
// A press where the user would press: the middle of a square, whatever is drawn on it (a piece's
// own box also counts the sprite sheet it shows a cell of, so it is no guide to where it stands).
async function pressSquare(page, inner, button = "left") {
  const box = await squareAt(page, inner).boundingBox();
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2, { button });
}

const clicksOf = (calls, cmd) => calls.filter((c) => c.cmd === cmd).map((c) => JSON.stringify(c.args));

const withServed = (journey, body) => onServedPage({ browser, program, shots, name: journey }, body);

// --- A pawn moved by two clicks, with its sound. ---
await withServed("board-move", async ({ url, page, problems }) => {
  await page.addInitScript(() => {
    window.__gains = [];
    window.__starts = [];
    window.__decoded = 0;
    const Original = window.AudioContext;
    window.AudioContext = class extends Original {
      createGain() {
        const node = super.createGain();
        window.__gains.push(node);
        return node;
      }
      createBufferSource() {
        const source = super.createBufferSource();
        const start = source.start.bind(source);
        source.start = (...args) => {
          window.__starts.push(args);
          return start(...args);
        };
        return source;
      }
      decodeAudioData(...args) {
        return super.decodeAudioData(...args).then((buffer) => {
          window.__decoded += 1;
          return buffer;
        });
      }
    };
  });
  const calls = await openBoard(url, page);
  await page.getByTestId("board-image").waitFor({ timeout: PATIENCE_MS });
  await page.screenshot({ path: join(shots, "board.png") });
  check((await page.locator('[data-testid="pieces"] [data-piece]').count()) === 40, "the start position draws forty pieces");
  check((await pieceAt(page, 60).getAttribute("data-piece-type")) === "Pawn", "a pawn stands on 7七");

  await pressSquare(page, 60);
  // The first press opens the audio system; the recordings are decoded before the second.
  await page.waitForFunction(() => window.__decoded === 3, null, { timeout: PATIENCE_MS });
  await pressSquare(page, 59);
  // The press reaches the socket a moment after the mouse event: wait for it rather than race it.
  await until(() => clicksOf(calls, "click_square").length >= 2, "the second click_square call");
  const sent = clicksOf(calls, "click_square");
  check(
    sent[0] === '{"square":{"Square":{"inner":60}}}' && sent[1] === '{"square":{"Square":{"inner":59}}}',
    `7七 then 7六 send two click_square calls (${sent.join(" ")})`,
  );
  await pieceAt(page, 59).waitFor({ timeout: PATIENCE_MS });
  check((await pieceAt(page, 59).getAttribute("data-piece-type")) === "Pawn", "the pawn stands on 7六 after the event");
  check((await pieceAt(page, 60).count()) === 0, "7七 is empty");
  const current = page.locator(".move-row[data-current]");
  await current.filter({ hasText: "☗７六歩" }).waitFor({ timeout: PATIENCE_MS });
  check((await current.locator(".move-number").textContent()) === "1", "the move list shows the move as move 1, the current row");
  check((await page.getByTestId("last-move-to").count()) === 1, "the move's destination is highlighted");
  await page.waitForFunction(() => window.__starts.length > 0, null, { timeout: PATIENCE_MS });
  const [gain, start] = await page.evaluate(() => [window.__gains.at(-1).gain.value, window.__starts.at(-1)]);
  check(gain === 0.5 && Math.abs(start[1] - 0.035) < 1e-9, `the pawn's sound plays at gain 0.5 from 0.035 s (${gain}, ${start})`);
  await page.screenshot({ path: join(shots, "board-moved.png") });
  check(problems.length === 0, `no page errors (${problems.join(" | ")})`);
});

// --- The promotion choice: both slots send their answer. ---
await withServed("board-promotion", async ({ url, page }) => {
  const dialog = { anchor: { inner: 19 }, color: "Black", piece_type: "Silver", promote_available: true, unpromote_available: true };
  const calls = await openBoard(
    url,
    page,
    rewriteSession((session) => {
      workspaceOf(session).board.promotion_dialog = dialog;
    }),
  );
  await page.getByTestId("promotion-dialog").waitFor({ timeout: PATIENCE_MS });
  await page.screenshot({ path: join(shots, "board-promotion.png") });
  await page.getByTestId("promotion-promote").click();
  await page.getByTestId("promotion-unpromote").click();
  await until(() => clicksOf(calls, "click_promotion_dialog").length >= 2, "both promotion answers");
  const sent = clicksOf(calls, "click_promotion_dialog");
  check(sent[0] === '{"promote":true}' && sent[1] === '{"promote":false}', `both choices are sent (${sent.join(" ")})`);
});

// --- A flipped board: the squares' boxes are the geometry times the scale. ---
await withServed("board-flipped", async ({ url, page }) => {
  await openBoard(
    url,
    page,
    rewriteSession((session) => {
      workspaceOf(session).is_flipped = true;
    }),
  );
  const svg = page.getByTestId("board-svg");
  const origin = await svg.boundingBox();
  const scale = origin.width / totalWidth;
  const columnLeft = (c) => gridLeft + (gridX[c] - gridX[0]) / unit;
  const rowTop = (r) => gridTop + (gridY[r] - gridY[0]) / unit;
  let worst = 0;
  for (const inner of [0, 8, 40, 72, 80]) {
    // Flipped: file index f is at column f, rank index r at row 8 - r.
    const f = Math.floor(inner / 9);
    const r = inner % 9;
    const expected = { x: columnLeft(f), y: rowTop(8 - r), width: (gridX[f + 1] - gridX[f]) / unit, height: (gridY[9 - r] - gridY[8 - r]) / unit };
    const box = await squareAt(page, inner).boundingBox();
    const got = { x: (box.x - origin.x) / scale, y: (box.y - origin.y) / scale, width: box.width / scale, height: box.height / scale };
    for (const key of ["x", "y", "width", "height"]) worst = Math.max(worst, Math.abs(got[key] - expected[key]));
  }
  check(worst < 0.02, `a flipped board's squares lie where the geometry puts them (worst ${worst.toFixed(4)} units)`);
  await page.screenshot({ path: join(shots, "board-flipped.png") });
});

// --- Start-position edit: a right click turns a piece after dropping the selection. ---
await withServed("board-rotate", async ({ url, page }) => {
  const calls = await openBoard(
    url,
    page,
    rewriteSession((session) => {
      const [kind] = Object.keys(session.active);
      if (kind === "StartPositionEdit") return;
      const { workspace } = session.active[kind];
      session.active = { StartPositionEdit: { workspace, validation_errors: [] } };
    }),
  );
  await pressSquare(page, 60, "right");
  await until(() => calls.some((c) => c.cmd === "rotate_piece"), "the rotation call");
  const order = calls.filter((c) => ["click_outside", "rotate_piece"].includes(c.cmd)).map((c) => `${c.cmd} ${JSON.stringify(c.args)}`);
  check(
    order[0] === "click_outside {}" && order[1] === 'rotate_piece {"square":{"inner":60}}',
    `a right click sends click_outside then rotate_piece (${order.join(", ")})`,
  );
  check((await page.getByTestId("piece-box").count()) === 1, "the box is drawn in start-position edit");
});

// --- Arrows and the bar from stored lines: "All" draws one primary and the others. ---
await withServed("board-arrows", async ({ url, page }) => {
  const line = (from, to, score) => ({
    move_texts: [],
    moves: [{ Normal: { from: { inner: from }, to: { inner: to }, promote: false } }],
    score: [score, "CpExact"],
    text: null,
  });
  await openBoard(url, page, {
    ...rewriteSession((session) => {
      const ws = workspaceOf(session);
      ws.kifu.node_analyses = { [ws.move_tree.current_id]: { Review: { profile_name: "x", search_info: {} } } };
    }),
    get_display_pvs_for_node: (answer) => ({
      id: answer.id,
      resolved: true,
      value: { Review: { profile_name: "x", display_pvs: [line(60, 59, 300), line(11, 12, 250), line(79, 78, 200)] } },
    }),
  });
  await page.locator('[data-arrow="primary"]').waitFor({ timeout: PATIENCE_MS });
  check((await page.locator('[data-arrow="primary"]').count()) === 1, "one primary arrow");
  check((await page.locator('[data-arrow="alternative"]').count()) === 2, "two alternative arrows in mode All");
  const label = await page.getByTestId("win-rate-label").textContent();
  check(label === "先手有利(+300)", `the bar reads the first line (${label})`);
  check((await page.getByTestId("win-rate-bar").getAttribute("data-left")) === "62", "the bar gives Black 62 %");
  await page.screenshot({ path: join(shots, "board-arrows.png") });
});

await browser.close();
console.log("every journey ran");
