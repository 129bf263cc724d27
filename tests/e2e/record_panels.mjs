// The record's panels in Chromium against the browser shell, each journey in a fresh data folder
// with a small record opened by `open_kifu_file`: the move list, the move-tree diagram, the
// evaluation graph, the side panel's splits and tabs, the game information dialog and the comment
// editor, and stepping through the record by keys and wheel. Every call the page makes is recorded
// and checked, and what the backend made of it is read back from its snapshot or the saved file.
// Screenshots go to the folder given.
//
//   node record_panels.mjs <tavum program> <ui folder> <screenshot folder>
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { PATIENCE_MS, boardDrawn, callBackend, check, commentEditor, currentPly, decodeKif, fail, launchChromium, loadPlaywright, routeBackend, until, onServedPage } from "./harness.mjs";

const [program, uiFolder, shots] = process.argv.slice(2);
if (!program || !uiFolder || !shots) fail("usage: record_panels.mjs <tavum> <ui folder> <screenshot folder>");
mkdirSync(shots, { recursive: true });

const playwright = loadPlaywright(uiFolder);
const browser = await launchChromium(playwright);

const markup = "<img src=x onerror=alert(1)>";
// Four moves with times, a comment that is markup on the first, a player named with markup and a
// second branch at move 2.
const record = [
  "#KIF version=2.0 encoding=UTF-8",
  "手合割：平手",
  `先手：${markup}`,
  "後手：後手さん",
  "手数----指手---------消費時間--",
  "   1 ７六歩(77)   ( 0:12/00:00:12)",
  `*${markup}`,
  "   2 ３四歩(33)   ( 0:05/00:00:05)+",
  "   3 ２六歩(27)   ( 1:15/00:01:27)",
  "   4 ８四歩(83)   ( 0:03/00:00:08)",
  "",
  "変化：2手",
  "   2 ８四歩(83)   ( 0:02/00:00:02)",
  "",
].join("\n");

const argsOf = (calls, cmd) => calls.filter((c) => c.cmd === cmd).map((c) => c.args);

async function withRecord(journey, body) {
  const folder = mkdtempSync(join(tmpdir(), "tavum-record-"));
  try {
    await onServedPage(
      { browser, program, shots, name: journey, page: { consoleErrors: true, dialogs: true } },
      async ({ run, url, page, problems }) => {
        // Every call the page makes goes through the test, which keeps it.
        const route = await routeBackend(page, {});
        const calls = route.calls;
        await page.goto(url);
        await page.getByTestId("app-root").waitFor({ timeout: PATIENCE_MS });
        const path = join(folder, "panels.kif");
        writeFileSync(path, record);
        const opened = await callBackend(page, "open_kifu_file", { path });
        check(opened.resolved, `the record opens (${JSON.stringify(opened.value)})`);
        await page.locator(".move-row").nth(4).waitFor({ timeout: PATIENCE_MS });
        await body({ run, page, calls, problems, path });
        await route.answeredOnce();
      },
    );
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

const rows = (page) => page.locator(".move-row");
// Lets the page's event handlers and effects of the last render run: two frames.
const settle = (page) =>
  page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
// Drags a split's handle to `share` of the split's height.
async function dragSplit(page, split, share) {
  const box = await split.boundingBox();
  const grip = await split.locator(":scope > [role=separator]").boundingBox();
  await page.mouse.move(grip.x + 40, grip.y);
  await page.mouse.down();
  await page.mouse.move(grip.x + 40, box.y + box.height * share, { steps: 5 });
  await page.mouse.up();
}
// A saved record's text, or null while the save is still replacing it (half written, it may not
// decode).
const readable = (path) => {
  try {
    return decodeKif(path).text;
  } catch {
    return null;
  }
};
const titleBar = (page, title) => page.locator(".collapsible-title", { hasText: title });
const storedPrefs = (run) => {
  const file = join(run.home, "Tavum", "layout_prefs.json");
  return existsSync(file) ? (JSON.parse(readFileSync(file, "utf8")).layout_prefs ?? {}) : {};
};

// --- The panels drawn from the opened record; its markup is shown as text everywhere. ---
await withRecord("record-panels", async ({ page, problems }) => {
  const cells = async (i) => [
    await rows(page).nth(i).locator(".move-number").textContent(),
    await rows(page).nth(i).locator(".move-text").textContent(),
    await rows(page).nth(i).locator(".move-time").textContent(),
  ];
  check(JSON.stringify(await cells(0)) === JSON.stringify(["", "開始局面", "--:-- / 00:00"]), `the start row (${await cells(0)})`);
  check(JSON.stringify(await cells(1)) === JSON.stringify(["1", "☗７六歩", "00:12 / 00:12"]), `the first move (${await cells(1)})`);
  check(JSON.stringify(await cells(3)) === JSON.stringify(["3", "☗２六歩", "01:15 / 01:27"]), `Black's time adds up (${await cells(3)})`);
  check((await rows(page).nth(1).getByLabel("コメントあり").count()) === 1, "the commented move has its dot");
  await rows(page).nth(1).locator(".comment-mark-text").hover();
  const tooltip = page.getByRole("tooltip");
  await tooltip.waitFor({ timeout: PATIENCE_MS });
  check((await tooltip.textContent()) === markup, "the list's tooltip shows the comment as text");
  await rows(page).nth(1).click();
  const editor = await commentEditor(page);
  await until(async () => (await editor.inputValue()) === markup, "the first move's comment in the editor");
  check(true, "the comment editor shows the comment as text");

  await titleBar(page, "ダイアグラム").click();
  await titleBar(page, "グラフ").click();
  const diagram = page.getByTestId("move-tree-diagram");
  await diagram.locator(".tree-card").first().waitFor({ timeout: PATIENCE_MS });
  check((await diagram.locator(".tree-card").count()) === 6, "the diagram has a card for each of the six nodes");
  const commented = diagram.locator(".tree-card", { has: page.getByLabel("コメントあり") });
  await commented.hover();
  await page.getByRole("tooltip").filter({ hasText: markup }).waitFor({ timeout: PATIENCE_MS });
  check(true, "the tree card's tooltip shows the comment as text");
  await page.getByTestId("evaluation-graph").waitFor({ timeout: PATIENCE_MS });
  await page.mouse.move(10, 400);
  await page.screenshot({ path: join(shots, "record-panels.png") });

  await page.getByTestId("file-menu").click();
  await page.getByRole("menu").getByRole("menuitem", { name: "棋譜情報", exact: true }).click();
  const dialog = page.getByTestId("game-info-dialog");
  await dialog.waitFor({ timeout: PATIENCE_MS });
  check((await page.getByTestId("game-info-black").inputValue()) === markup, "the dialog shows the player's name as text");
  await page.screenshot({ path: join(shots, "game-info.png") });
  await dialog.getByRole("button", { name: "キャンセル" }).click();
  check((await page.locator("img").count()) === 0, "the record's markup made no element");
  check(problems.length === 0, `no alert and no console error (${problems.join(" | ")})`);
});

// --- Rows and branch entries navigate; deleting asks first. ---
await withRecord("move-list-clicks", async ({ page, calls }) => {
  const nodeOf = async (locator) => locator.getAttribute("data-node-id");
  await rows(page).nth(3).click();
  const third = await nodeOf(rows(page).nth(3));
  await until(() => argsOf(calls, "navigate").length >= 1, "the row's navigate call");
  check(JSON.stringify(argsOf(calls, "navigate")[0]) === JSON.stringify({ nodeId: third, animationMode: "Standard" }), "a row click sends navigate with Standard");
  await rows(page).nth(2).getByRole("button", { name: "変化を開く" }).click();
  const branch = page.locator(".move-branch").first();
  check((await branch.textContent()) === "☖８四歩", "the second row's branch list names the other move");
  const branchId = await nodeOf(branch);
  await branch.click();
  await until(() => argsOf(calls, "navigate").length >= 2, "the branch's navigate call");
  check(
    JSON.stringify(argsOf(calls, "navigate")[1]) === JSON.stringify({ nodeId: branchId, animationMode: "AlwaysForward" }),
    "a branch entry sends navigate with AlwaysForward",
  );
  const current = page.locator(".move-row[data-current]");
  await current.filter({ hasText: "☖８四歩" }).waitFor({ timeout: PATIENCE_MS });
  check((await rows(page).count()) === 3 && (await nodeOf(current)) === branchId, "the list then shows the branch's line, at the branch's move");

  await rows(page).nth(2).click({ button: "right" });
  await page.getByRole("menu").getByRole("menuitem", { name: "削除", exact: true }).click();
  const question = page.getByTestId("delete-node-dialog");
  await question.waitFor({ timeout: PATIENCE_MS });
  check((await question.textContent()).includes("「☖８四歩」とその変化をすべて削除しますか？"), "deleting asks with the move's text");
  await boardDrawn(page);
  await page.screenshot({ path: join(shots, "delete-node.png") });
  await question.getByRole("button", { name: "削除", exact: true }).click();
  await until(() => argsOf(calls, "remove_node").length >= 1, "the remove_node call");
  check(JSON.stringify(argsOf(calls, "remove_node")[0]) === JSON.stringify({ nodeId: branchId }), "削除 sends remove_node for the row");
  await until(async () => (await page.locator(`.move-row[data-node-id="${branchId}"]`).count()) === 0, "the deleted move gone from the list");
  check((await rows(page).nth(2).getByRole("button", { name: "変化を開く" }).count()) === 0, "the move it branched from has no other move left");
});

// --- The splits, the diagram's zoom and direction are stored, and restored on the next expansion. ---
await withRecord("panel-layout", async ({ run, page }) => {
  await titleBar(page, "グラフ").click();
  await until(() => storedPrefs(run).graph_expanded === true, "graph_expanded in layout_prefs.json");
  const split = page.getByTestId("graph-split");
  await dragSplit(page, split, 0.55);
  await until(() => Math.abs((storedPrefs(run).graph_panel_split_ratio ?? 0) - 0.55) < 0.01, "the graph split's ratio stored");
  await titleBar(page, "グラフ").click();
  await titleBar(page, "グラフ").click();
  const size = Number(await split.locator(":scope > [role=separator]").getAttribute("aria-valuenow"));
  check(Math.abs(size - 55) <= 1, `the graph opens again at its stored split (${size})`);

  await titleBar(page, "ダイアグラム").click();
  const diagram = page.getByTestId("move-tree-diagram");
  await diagram.waitFor({ timeout: PATIENCE_MS });
  await dragSplit(page, page.getByTestId("diagram-split"), 0.5);
  await until(() => Math.abs((storedPrefs(run).diagram_panel_split_ratio ?? 0) - 0.5) < 0.01, "the diagram split's ratio stored");
  await diagram.getByTitle("拡大").click();
  await diagram.getByTitle("拡大").click();
  await until(() => Math.abs((storedPrefs(run).diagram_zoom ?? 0) - 1.44) < 0.001, "the diagram's zoom stored");
  await diagram.getByTitle("横レイアウトに切替").click();
  await until(() => storedPrefs(run).diagram_direction === "horizontal", "the diagram's direction stored");
  // The new direction fits the whole tree; that zoom is the one stored and restored.
  const fitted = await until(() => {
    const stored = storedPrefs(run).diagram_zoom ?? 1.44;
    return Math.abs(stored - 1.44) > 0.001 ? stored : null;
  }, "the fitted zoom of the new direction stored");
  await titleBar(page, "ダイアグラム").click();
  check((await diagram.count()) === 0, "a collapsed diagram is gone");
  await titleBar(page, "ダイアグラム").click();
  await diagram.waitFor({ timeout: PATIENCE_MS });
  const diagramSize = Number(await page.getByTestId("diagram-split").locator(":scope > [role=separator]").getAttribute("aria-valuenow"));
  check(Math.abs(diagramSize - 50) <= 1, `the diagram opens again at its stored split (${diagramSize})`);
  const zoom = Number(await diagram.getAttribute("data-zoom"));
  check(Math.abs(zoom - fitted) < 0.001, `the diagram opens again at its stored zoom (${zoom}, stored ${fitted})`);
  check((await diagram.getAttribute("data-direction")) === "horizontal", "and in its stored direction");

  await page.getByTestId("sidebar-tab-explorer").click();
  check((await page.getByTestId("evaluation-graph").count()) === 0, "the explorer tab shows no graph");
  await page.getByTestId("sidebar-tab-kifu").click();
  await page.getByTestId("evaluation-graph").waitFor({ timeout: PATIENCE_MS });
  check(true, "back on the kifu tab the graph is open as it was");
});

// --- A click on the graph moves the current position without animation. ---
await withRecord("graph-click", async ({ page, calls }) => {
  await titleBar(page, "グラフ").click();
  const chart = page.getByTestId("evaluation-graph").locator("svg");
  await chart.waitFor({ timeout: PATIENCE_MS });
  const box = await chart.boundingBox();
  await page.mouse.click(box.x + box.width - 12, box.y + box.height / 2);
  await until(() => argsOf(calls, "navigate").length >= 1, "the graph's navigate call");
  const last = await rows(page).nth(4).getAttribute("data-node-id");
  check(JSON.stringify(argsOf(calls, "navigate")[0]) === JSON.stringify({ nodeId: last, animationMode: "None" }), "the graph's click sends navigate with None for the last point");
  await until(async () => (await currentPly(page)) === "4", "move 4 shown");
  check((await page.locator(".move-row[data-current]").getAttribute("data-node-id")) === last, "the last move is the current row");
});

// --- Saving the game information with equal king flags keeps them equal. ---
await withRecord("game-info-save", async ({ page, calls, path }) => {
  // A record opened from KIF has "玉" for Black only; both flags are made equal first.
  const kingOf = async () => Object.values((await callBackend(page, "get_snapshot")).value.session.active)[0].workspace.kifu.king_display;
  const equal = { black_is_gyoku: true, white_is_gyoku: true };
  check((await callBackend(page, "set_king_display", { setting: equal })).resolved, "both sides are given 玉");
  check(JSON.stringify(await kingOf()) === JSON.stringify(equal), "the record's king flags are equal");
  const kingCalls = argsOf(calls, "set_king_display").length;
  await page.getByTestId("file-menu").click();
  await page.getByRole("menu").getByRole("menuitem", { name: "棋譜情報", exact: true }).click();
  const dialog = page.getByTestId("game-info-dialog");
  await dialog.waitFor({ timeout: PATIENCE_MS });
  await page.getByTestId("game-info-white").fill("新しい後手");
  await dialog.getByRole("button", { name: "OK", exact: true }).click();
  await until(() => argsOf(calls, "set_game_info").length >= 1, "the set_game_info call");
  check(argsOf(calls, "set_game_info")[0].info.white_player === "新しい後手", "the edited name is sent");
  const failed = page.getByTestId("toast").filter({ hasText: "棋譜情報の保存に失敗しました" });
  const saved = page.getByTestId("toast").filter({ hasText: "棋譜情報を保存しました" });
  await until(async () => (await failed.count()) + (await saved.count()) > 0, "the save's toast");
  check(argsOf(calls, "set_king_display").length === kingCalls, "an unchanged king setting is not sent");
  check((await failed.count()) === 0 && (await saved.count()) === 1, "the save is told as a success");
  const snapshot = await callBackend(page, "get_snapshot");
  const kifu = Object.values(snapshot.value.session.active)[0].workspace.kifu;
  check(kifu.game_info.white_player === "新しい後手", "the record holds the new name");
  check(JSON.stringify(kifu.king_display) === JSON.stringify(equal), `the equal king flags stay equal (${JSON.stringify(kifu.king_display)})`);
  await boardDrawn(page);
  await page.screenshot({ path: join(shots, "game-info-saved.png") });
  await page.keyboard.press("Control+s");
  await until(() => readable(path)?.includes("後手：新しい後手"), "the new name in panels.kif");
  check(true, "Ctrl+S writes the new name to panels.kif");
});

// --- A typed comment is committed once when the node changes, and saved by Ctrl+S. ---
await withRecord("comment-commit", async ({ page, calls, path }) => {
  await rows(page).nth(2).click();
  await page.locator(".move-row[data-current]").filter({ hasText: "☖３四歩" }).waitFor({ timeout: PATIENCE_MS });
  const editor = await commentEditor(page);
  await editor.fill("よい手");
  await rows(page).nth(3).click();
  await until(() => argsOf(calls, "set_comment").length >= 1, "the set_comment call");
  const second = await rows(page).nth(2).getAttribute("data-node-id");
  check(JSON.stringify(argsOf(calls, "set_comment")) === JSON.stringify([{ nodeId: second, comment: "よい手" }]), "the comment is sent once for its node");
  await rows(page).nth(2).getByLabel("コメントあり").waitFor({ timeout: PATIENCE_MS });
  check(true, "the move list marks the commented move");
  await page.locator(".move-row[data-current]").filter({ hasText: "☗２六歩" }).waitFor({ timeout: PATIENCE_MS });
  await editor.fill("最後の手");
  await page.keyboard.press("Control+s");
  await until(() => argsOf(calls, "set_comment").length >= 2, "the flush before saving");
  const third = await rows(page).nth(3).getAttribute("data-node-id");
  check(
    JSON.stringify(argsOf(calls, "set_comment")[1]) === JSON.stringify({ nodeId: third, comment: "最後の手" }),
    "Ctrl+S first sends the comment still being typed",
  );
  await until(() => argsOf(calls, "save_kifu_file").length === 1, "the save_kifu_file call");
  check(argsOf(calls, "save_kifu_file")[0].path === path, "Ctrl+S writes the record's own file");
  await until(() => readable(path)?.includes("*最後の手"), "the typed comment in panels.kif");
  const lines = decodeKif(path).text.split(/\r?\n/);
  const after = (move) => lines[lines.findIndex((line) => line.includes(move)) + 1];
  check(after("３四歩") === "*よい手" && after("２六歩") === "*最後の手", "panels.kif holds each comment under its move");
  check(argsOf(calls, "set_comment").length === 2, "each comment was sent once");
  await boardDrawn(page);
  await page.screenshot({ path: join(shots, "comment-commit.png") });
});

// --- Arrow keys and the wheel step through the record; the wheel at most once per 150 ms. ---
await withRecord("record-stepping", async ({ page, calls }) => {
  const shows = async (number, text) => {
    await page.locator(".move-row[data-current]").filter({ hasText: text }).waitFor({ timeout: PATIENCE_MS });
    await until(async () => (await currentPly(page)) === String(number), `move ${number} shown`);
  };
  const lastNavigate = () => argsOf(calls, "navigate").at(-1);
  const rowId = (i) => rows(page).nth(i).getAttribute("data-node-id");
  check((await currentPly(page)) === "0", "the opened record starts at move 0");
  // The keys go to the window, not to a text field.
  await page.evaluate(() => document.activeElement?.blur());
  await page.keyboard.press("ArrowRight");
  await shows(1, "☗７六歩");
  check(JSON.stringify(lastNavigate()) === JSON.stringify({ nodeId: await rowId(1), animationMode: "Natural" }), "ArrowRight sends navigate with Natural");
  await page.keyboard.press("ArrowDown");
  await shows(2, "☖３四歩");
  await page.keyboard.press("ArrowLeft");
  await shows(1, "☗７六歩");
  await page.keyboard.press("ArrowUp");
  await shows(0, "開始局面");
  const before = argsOf(calls, "navigate").length;
  await page.keyboard.press("ArrowLeft");
  await settle(page);
  check(argsOf(calls, "navigate").length === before, "ArrowLeft at the start sends nothing");
  check(argsOf(calls, "navigate").length === 4, "one navigate call per key");

  // The wheel over the board: one step per turn, and a second turn within 150 ms is passed on.
  const board = await page.getByTestId("board-view").boundingBox();
  await page.mouse.move(board.x + board.width / 2, board.y + board.height / 2);
  await page.mouse.wheel(0, 100);
  await shows(1, "☗７六歩");
  check(JSON.stringify(lastNavigate()) === JSON.stringify({ nodeId: await rowId(1), animationMode: "Natural" }), "a wheel turn down sends navigate with Natural");
  const wheelSteps = await page.evaluate(async () => {
    const target = document.querySelector('[data-testid="board-view"]');
    // The last step was taken at least a frame ago; two turns in one task are less than 150 ms apart.
    const turn = () => {
      const event = new WheelEvent("wheel", { deltaY: 100, bubbles: true, cancelable: true });
      target.dispatchEvent(event);
      return event.defaultPrevented;
    };
    const started = performance.now();
    while (performance.now() - started < 150) await new Promise((resolve) => requestAnimationFrame(resolve));
    return [turn(), turn()];
  });
  check(JSON.stringify(wheelSteps) === JSON.stringify([true, false]), `of two turns within 150 ms only the first steps (${wheelSteps})`);
  await shows(2, "☖３四歩");
  await settle(page);
  check((await currentPly(page)) === "2", "the second turn took no step");
  // A turn 150 ms after the last step is taken again.
  await page.evaluate(async () => {
    const started = performance.now();
    while (performance.now() - started < 150) await new Promise((resolve) => requestAnimationFrame(resolve));
  });
  await page.mouse.wheel(0, -100);
  await shows(1, "☗７六歩");
  check(argsOf(calls, "navigate").length === 7, "one navigate call per step taken");
  await boardDrawn(page);
  await page.screenshot({ path: join(shots, "record-stepping.png") });
});

await browser.close();
