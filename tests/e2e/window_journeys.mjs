// The main window as a new user meets it, in Chromium against the browser shell: the question 初
// asks on a record with moves stands in front of the board at the middle of the window and starts
// on キャンセル; two recent records of the same name show in a submenu that is whole and takes the
// click, each with its folder; Home, End, PageUp and PageDown move through the record; Delete on
// the move list asks first; in the explorer the arrows choose, Enter opens, F2 renames and Delete
// asks; Ctrl+Shift+S starts at the record's own path; the File menu names its
// keys; at start-up the pieces are never drawn without the board under them. Screenshots at 1024×640, 1280×800 and 1920×1080 go to the folder given.
//
//   node window_journeys.mjs <tavum program> <ui folder> <screenshot folder>
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, dirname, join } from "node:path";
import { PATIENCE_MS, boardDrawn, callBackend, check, currentPly, fail, launchChromium, loadPlaywright, startServed, until } from "./harness.mjs";

const [program, uiFolder, shots] = process.argv.slice(2);
if (!program || !uiFolder || !shots) fail("usage: window_journeys.mjs <tavum> <ui folder> <screenshot folder>");
mkdirSync(shots, { recursive: true });

const moves = [
  "７六歩(77)", "３四歩(33)", "２六歩(27)", "８四歩(83)", "２五歩(26)", "８五歩(84)", "７八金(69)", "３二金(41)",
  "２四歩(25)", "同　歩(23)", "同　飛(28)", "２三歩打", "２八飛(24)", "８六歩(85)", "同　歩(87)", "同　飛(82)",
  "８七歩打", "８二飛(86)", "４八銀(39)", "６二銀(71)", "５八玉(59)", "４二玉(51)", "３六歩(37)", "７四歩(73)",
  "３七銀(48)",
];
const kif = (count) =>
  ["手合割：平手", "手数----指手---------消費時間--", ...moves.slice(0, count).map((move, i) => `${String(i + 1).padStart(4)} ${move}`), ""].join("\n");

const playwright = loadPlaywright(uiFolder);
const browser = await launchChromium(playwright);
const { run, url } = await startServed(program);
const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
const folders = [mkdtempSync(join(tmpdir(), "tavum-first-")), mkdtempSync(join(tmpdir(), "tavum-second-"))];
const paths = folders.map((folder) => join(folder, "game.kif"));
writeFileSync(paths[0], kif(25));
writeFileSync(paths[1], kif(5));

const rows = () => page.locator(".move-row");
const menuEntry = (name) => page.getByRole("menu").getByRole("menuitem", { name, exact: true });
const settled = (locator) => locator.evaluate((element) => Promise.all(element.getAnimations({ subtree: true }).map((a) => a.finished)));
const plyIs = (ply) => until(async () => (await currentPly(page)) === String(ply), `the move list at move ${ply}`);

async function openPath(path, moveCount) {
  const opened = await callBackend(page, "open_kifu_file", { path });
  check(opened.resolved, `${path} opens (${JSON.stringify(opened.value)})`);
  await until(async () => (await rows().count()) === moveCount + 1, `${moveCount} moves in the list`);
}

// The question's box: in front of everything at its own centre, and at the middle of the window
// below the title bar.
async function questionInFront(dialog, size) {
  await settled(dialog);
  const box = await dialog.boundingBox();
  const centre = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  const inFront = await dialog.evaluate((element, at) => element.contains(document.elementFromPoint(at.x, at.y)), centre);
  check(inFront, `at ${size} the question is in front of the board at its centre`);
  const bar = await page.getByTestId("titlebar").boundingBox();
  const viewport = page.viewportSize();
  const middle = { x: viewport.width / 2, y: bar.height + (viewport.height - bar.height) / 2 };
  check(Math.abs(centre.x - middle.x) <= 2 && Math.abs(centre.y - middle.y) <= 2, `at ${size} the question sits at the middle (${centre.x},${centre.y})`);
  const board = await page.getByTestId("board-image").boundingBox();
  const overBoard = await page.evaluate((at) => document.elementFromPoint(at.x, at.y)?.classList.contains("dialog-overlay"), {
    x: board.x + 4,
    y: board.y + 4,
  });
  check(overBoard, `at ${size} the shade lies over the board`);
}

// From the first frame on: every change of the page that shows pieces must show the board under
// them too, its picture or its plain wood.
await page.addInitScript(() => {
  window.__bareBoards = 0;
  const look = () => {
    const pieces = document.querySelector('[data-testid="pieces"] [data-piece]');
    const board = document.querySelector('[data-testid="board-image"], [data-testid="board-placeholder"]');
    if (pieces && !board) window.__bareBoards += 1;
  };
  new MutationObserver(look).observe(document, { childList: true, subtree: true, attributes: true });
});

try {
  await page.goto(url);
  await boardDrawn(page);
  check((await page.evaluate(() => window.__bareBoards)) === 0, "at start-up the pieces never stand without the board");
  await page.getByTestId("app-root").waitFor({ timeout: PATIENCE_MS });
  await openPath(paths[1], 5);
  await openPath(paths[0], 25);
  await boardDrawn(page);

  // --- Home, End, PageUp, PageDown through the record, from anywhere in the window. ---
  await page.locator("body").click({ position: { x: 5, y: 400 } });
  await page.keyboard.press("Home");
  await plyIs(0);
  await page.keyboard.press("End");
  await plyIs(25);
  await page.keyboard.press("Home");
  await plyIs(0);
  await page.keyboard.press("PageDown");
  await plyIs(10);
  await page.keyboard.press("PageDown");
  await page.keyboard.press("PageDown");
  await plyIs(25);
  await page.keyboard.press("PageUp");
  await plyIs(15);
  await page.keyboard.press("ArrowLeft");
  await plyIs(14);

  // --- Delete on the move list asks first, starting on キャンセル; Escape keeps the move. ---
  await page.getByTestId("move-list").focus();
  await page.keyboard.press("Delete");
  const deletion = page.getByTestId("delete-node-dialog");
  await deletion.waitFor({ timeout: PATIENCE_MS });
  check((await page.evaluate(() => document.activeElement?.textContent)) === "キャンセル", "the delete question starts on キャンセル");
  await page.keyboard.press("Escape");
  await deletion.waitFor({ state: "detached", timeout: PATIENCE_MS });
  check((await rows().count()) === 26, "Escape keeps every move");

  // --- The File menu: its keys, and the recent records whole, told apart by folder, clickable. ---
  await page.getByTestId("file-menu").click();
  check((await menuEntry("新規").getAttribute("aria-keyshortcuts")) === "Control+N", "新規 names Ctrl+N");
  check((await menuEntry("名前を付けて保存").getAttribute("aria-keyshortcuts")) === "Control+Shift+S", "名前を付けて保存 names Ctrl+Shift+S");
  await page.getByRole("menuitem", { name: "最近開いた棋譜" }).hover();
  const submenu = page.locator(".menu-sub");
  await submenu.waitFor({ timeout: PATIENCE_MS });
  await settled(submenu);
  const entries = submenu.getByRole("menuitem");
  check((await entries.count()) === 2, "both recent records are listed");
  const texts = await entries.allTextContents();
  check(texts[0].startsWith("game.kif") && texts[0].includes(folders[0]), `the newest names its folder (${texts[0]})`);
  check(texts[1].startsWith("game.kif") && texts[1].includes(folders[1]), `the older names its own (${texts[1]})`);
  const second = entries.nth(1);
  const box = await second.boundingBox();
  const viewport = page.viewportSize();
  check(box.width > 100 && box.height > 20 && box.x + box.width <= viewport.width, `the entry is whole (${JSON.stringify(box)})`);
  const hit = await second.evaluate((element, at) => element.contains(document.elementFromPoint(at.x, at.y)), {
    x: box.x + box.width / 2,
    y: box.y + box.height / 2,
  });
  check(hit, "a click at the entry's middle lands on the entry");
  await page.screenshot({ path: join(shots, "window-recent-1280x800.png") });
  await second.click();
  await until(async () => (await rows().count()) === 6, "the older record, of five moves, open");
  check((await page.getByRole("menu").count()) === 0, "the menu closes on the choice");

  // --- Ctrl+Shift+S starts at the record's own path. ---
  await page.locator("body").click({ position: { x: 5, y: 400 } });
  await page.keyboard.press("Control+Shift+S");
  const pathDialog = page.getByTestId("page-path-dialog");
  await pathDialog.waitFor({ timeout: PATIENCE_MS });
  // The file browser shows the record's folder, its name filled in.
  await until(
    async () => (await pathDialog.getByTestId("file-browser").getAttribute("data-folder")) === dirname(paths[1]),
    "the save dialog starts in the record's folder",
  );
  check((await pathDialog.getByTestId("file-browser-name").inputValue()) === basename(paths[1]), "the save dialog starts with the record's name");
  check(
    await pathDialog.getByTestId("file-browser-name").evaluate((field) => field === document.activeElement),
    "the name field has the focus",
  );
  await page.screenshot({ path: join(shots, "window-save-as-1280x800.png") });
  await page.keyboard.press("Escape");
  await pathDialog.waitFor({ state: "detached", timeout: PATIENCE_MS });

  // --- The explorer, once it has the focus: the arrows choose, Enter opens, F2 renames, Delete asks. ---
  await page.getByTestId("sidebar-tab-explorer").click();
  const opened = await callBackend(page, "open_working_folder", { path: folders[1] });
  check(opened.resolved, `the working folder opens (${JSON.stringify(opened.value)})`);
  const tree = page.getByTestId("explorer-tree");
  writeFileSync(join(folders[1], "other.kif"), kif(3));
  await tree.getByRole("treeitem").first().waitFor({ timeout: PATIENCE_MS });
  await page.getByTestId("explorer").getByRole("button", { name: "更新" }).click();
  await until(async () => (await tree.getByRole("treeitem").count()) === 2, "both records of the folder listed");
  await tree.getByRole("treeitem").first().click();
  const selectedName = () => tree.locator("[role=treeitem][aria-selected=true] .explorer-name").textContent();
  check((await selectedName()) === "game.kif", "a press chooses the row");
  await page.keyboard.press("ArrowDown");
  await until(async () => (await selectedName()) === "other.kif", "ArrowDown chooses the next row");
  await page.keyboard.press("Home");
  await until(async () => (await selectedName()) === "game.kif", "Home chooses the first row");
  await page.keyboard.press("End");
  await until(async () => (await selectedName()) === "other.kif", "End chooses the last row");
  await page.keyboard.press("Enter");
  await until(async () => (await page.getByTestId("titlebar-title").textContent()) === "other.kif", "Enter opens the chosen record");
  await page.getByTestId("sidebar-tab-kifu").click();
  await until(async () => (await rows().count()) === 4, "the chosen record's three moves");
  await page.getByTestId("sidebar-tab-explorer").click();
  await tree.getByRole("treeitem").nth(1).click();
  await page.keyboard.press("F2");
  const rename = tree.getByRole("textbox", { name: "新しい名前" });
  await rename.waitFor({ timeout: PATIENCE_MS });
  await rename.press("Escape");
  await rename.waitFor({ state: "detached", timeout: PATIENCE_MS });
  await tree.focus();
  await page.keyboard.press("Delete");
  const removal = page.getByTestId("delete-dialog");
  await removal.waitFor({ timeout: PATIENCE_MS });
  check((await removal.textContent()).includes("「other.kif」を削除しますか？"), "Delete names the chosen item");
  check((await page.evaluate(() => document.activeElement?.textContent)) === "キャンセル", "the explorer's delete question starts on キャンセル");
  await page.keyboard.press("Escape");
  await removal.waitFor({ state: "detached", timeout: PATIENCE_MS });
  await page.screenshot({ path: join(shots, "window-explorer-1280x800.png") });
  await page.getByTestId("sidebar-tab-kifu").click();

  // --- 初 on a record with moves: the question in front, at the middle, on キャンセル, at each size. ---
  await openPath(paths[0], 25);
  for (const [width, height] of [
    [1024, 640],
    [1280, 800],
    [1920, 1080],
  ]) {
    const size = `${width}x${height}`;
    await page.setViewportSize({ width, height });
    await boardDrawn(page);
    await page.screenshot({ path: join(shots, `window-${size}.png`) });
    await page.getByRole("button", { name: "初期局面編集", exact: true }).click();
    const question = page.getByTestId("edit-start-dialog");
    await question.waitFor({ timeout: PATIENCE_MS });
    await questionInFront(question, size);
    check((await page.evaluate(() => document.activeElement?.textContent)) === "キャンセル", `at ${size} the question starts on キャンセル`);
    await page.screenshot({ path: join(shots, `window-edit-start-${size}.png`) });
    await page.keyboard.press("Enter");
    await question.waitFor({ state: "detached", timeout: PATIENCE_MS });
    check((await rows().count()) === 26, `at ${size} Enter on キャンセル keeps every move`);
  }
  console.log("ok - window journeys");
} catch (error) {
  await page.screenshot({ path: join(shots, "window-journeys-failed.png") }).catch(() => undefined);
  throw error;
} finally {
  await page.close();
  await browser.close();
  run.cleanup();
  for (const folder of folders) rmSync(folder, { recursive: true, force: true });
}
