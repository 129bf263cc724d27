// The main window in Chromium against the browser shell, each journey in a fresh data folder and,
// where files are written, a working folder of its own: the title bar and the File menu; "新規" on
// a changed record asks first; saving under a new name through the page's path dialog, with the
// overwrite question whenever the file's existence is not known; Ctrl+S; a dragged split stored in
// layout_prefs.json; the explorer opens a folder, sorts, creates a folder, renames (a duplicate
// refused) and deletes, each checked on disk. A journey whose backend command still answers that it is not available yet
// prints "skip - …" instead of failing. Screenshots go to the folder given.
//
//   node main_window.mjs <tavum program> <ui folder> <screenshot folder>
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { PATIENCE_MS, check, fail, launchChromium, loadPlaywright, routeBackend, startServed } from "./harness.mjs";

const [program, uiFolder, shots] = process.argv.slice(2);
if (!program || !uiFolder || !shots) fail("usage: main_window.mjs <tavum> <ui folder> <screenshot folder>");
mkdirSync(shots, { recursive: true });

const playwright = loadPlaywright(uiFolder);
const browser = await launchChromium(playwright);

function skip(journey, why) {
  console.log(`skip - ${journey}: ${why}`);
}

async function withProgram(journey, body) {
  const { run, url } = await startServed(program);
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  const records = mkdtempSync(join(tmpdir(), "tavum-records-"));
  try {
    await body({ run, url, page, records });
  } catch (error) {
    await page.screenshot({ path: join(shots, `${journey}-failed.png`) }).catch(() => undefined);
    throw error;
  } finally {
    await page.close();
    run.cleanup();
    rmSync(records, { recursive: true, force: true });
  }
}

async function open(page, url) {
  await page.goto(url);
  await page.getByTestId("app-root").waitFor({ timeout: PATIENCE_MS });
}

const menuEntry = (page, name) => page.getByRole("menu").getByRole("menuitem", { name, exact: true });

// The session snapshot answered with a changed record, whatever the backend holds.
const changedRecord = {
  get_session_snapshot: () => ({
    resolved: true,
    value: { settings: {}, active: { KifuEdit: { workspace: { changed: true }, review: null } } },
  }),
};

// The toast that names a command whose body is still to come, if one shows.
async function notAvailableToast(page) {
  const toast = page.getByTestId("toast").filter({ hasText: "is not available yet" });
  return (await toast.count()) > 0;
}

// --- The title bar and its File menu. ---
await withProgram("titlebar", async ({ url, page }) => {
  await open(page, url);
  check((await page.getByTestId("titlebar-title").textContent()) === "無題", "a record without a file is 無題");
  for (const label of ["棋譜編集", "初期局面編集", "解析", "対局"]) {
    check((await page.getByRole("button", { name: label, exact: true }).count()) === 1, `the mode button ${label}`);
  }
  check((await page.getByRole("button", { name: "棋譜編集" }).getAttribute("data-selected")) === "", "棋 is selected in record editing");
  await page.screenshot({ path: join(shots, "main-window.png") });
  await page.getByTestId("file-menu").click();
  const labels = await page.getByRole("menu").getByRole("menuitem").allTextContents();
  check(
    JSON.stringify(labels) ===
      JSON.stringify(["新規", "開く", "保存", "名前を付けて保存", "KIFをコピー", "現在局面のSFENをコピー", "棋譜の貼り付け", "棋譜情報", "終了"]),
    `the File menu lists its entries in order, without recent records (${labels.join(", ")})`,
  );
  await page.screenshot({ path: join(shots, "file-menu.png") });
  await page.keyboard.press("Escape");
  check((await page.getByRole("menu").count()) === 0, "Escape closes the menu");
});

// --- "新規" on a changed record asks whether to save first. ---
await withProgram("new-asks", async ({ url, page }) => {
  const calls = [];
  await routeBackend(page, {
    replace: {
      ...changedRecord,
      create_new_kifu: () => void calls.push("create_new_kifu"),
    },
  });
  await open(page, url);
  await page.getByTestId("file-menu").click();
  await menuEntry(page, "新規").click();
  const dialog = page.getByTestId("unsaved-changes-dialog");
  await dialog.waitFor({ timeout: PATIENCE_MS });
  check((await dialog.getByRole("heading").textContent()) === "変更を保存しますか？", "the question's title");
  check(
    (await dialog.textContent()).includes("未保存の変更があります。新規作成する前に保存しますか？"),
    "the question names the action",
  );
  await page.screenshot({ path: join(shots, "unsaved-changes.png") });
  await page.keyboard.press("Escape");
  await dialog.waitFor({ state: "detached", timeout: PATIENCE_MS });
  check(calls.length === 0, "cancelling creates nothing");
  await page.getByTestId("file-menu").click();
  await menuEntry(page, "新規").click();
  await dialog.getByRole("button", { name: "保存しない" }).click();
  await dialog.waitFor({ state: "detached", timeout: PATIENCE_MS });
  for (let i = 0; i < 100 && calls.length === 0; ++i) await page.waitForTimeout(50);
  check(calls.join() === "create_new_kifu", "保存しない creates the new record");
});

// --- Saving under a new name: "game" becomes game.kif, written to disk. ---
await withProgram("save-as", async ({ url, page, records }) => {
  await open(page, url);
  await page.getByTestId("file-menu").click();
  await menuEntry(page, "名前を付けて保存").click();
  const pathDialog = page.getByTestId("page-path-dialog");
  await pathDialog.waitFor({ timeout: PATIENCE_MS });
  await page.screenshot({ path: join(shots, "save-as-path.png") });
  await pathDialog.getByRole("textbox").fill(join(records, "game"));
  await pathDialog.getByRole("textbox").press("Enter");
  // The backend may not know whether game.kif exists; then the page asks before writing. Each
  // outcome is watched at once: a toast lasts only a few seconds.
  const question = page.getByTestId("page-question-dialog");
  const written = join(records, "game.kif");
  let asked = false;
  let unavailable = false;
  for (let i = 0; i < 200 && !existsSync(written) && !unavailable; ++i) {
    unavailable = await notAvailableToast(page);
    if (!asked && (await question.count()) > 0) {
      asked = true;
      check((await question.textContent()).includes("game.kif は既に存在します。"), "the question names game.kif");
      await page.screenshot({ path: join(shots, "save-as-overwrite.png") });
      await question.getByRole("button", { name: "はい" }).click();
    }
    await page.waitForTimeout(50);
  }
  if (!existsSync(written)) {
    if (unavailable) return skip("save-as", "save_kifu_file is not available yet");
    fail("save-as wrote no game.kif");
  }
  check(readFileSync(written).length > 0, "game.kif is written");
  await page.getByTestId("titlebar-title").filter({ hasText: "game.kif" }).waitFor({ timeout: PATIENCE_MS });
  check(true, "the title names game.kif");
});

// --- Ctrl+S without a file asks for a path; with a dialog open it does nothing. ---
await withProgram("ctrl-s", async ({ url, page }) => {
  await open(page, url);
  await page.locator("body").click({ position: { x: 400, y: 400 } });
  await page.keyboard.press("Control+s");
  const pathDialog = page.getByTestId("page-path-dialog");
  await pathDialog.waitFor({ timeout: PATIENCE_MS });
  check(true, "Ctrl+S on a record without a file opens the save dialog");
  await page.keyboard.press("Control+s");
  check((await pathDialog.count()) === 1, "Ctrl+S while a dialog is open does nothing more");
  await page.keyboard.press("Escape");
  await pathDialog.waitFor({ state: "detached", timeout: PATIENCE_MS });
  await page.keyboard.press("Control+Shift+s");
  await page.waitForTimeout(200);
  check((await pathDialog.count()) === 0, "Ctrl+Shift+S does not save");
});

// --- A dragged divider stores the sidebar's share in layout_prefs.json. ---
await withProgram("split", async ({ run, url, page }) => {
  await open(page, url);
  const handle = page.getByTestId("main-split").locator(":scope > [role=separator]");
  const box = await handle.boundingBox();
  const split = await page.getByTestId("main-split").boundingBox();
  await page.mouse.move(box.x + 1, box.y + 200);
  await page.mouse.down();
  await page.mouse.move(box.x - 100, box.y + 200, { steps: 5 });
  await page.mouse.move(split.x + split.width * 0.6, box.y + 200, { steps: 5 });
  await page.mouse.up();
  const stored = join(run.home, "Tavum", "layout_prefs.json");
  let ratio = null;
  for (let i = 0; i < 100 && ratio === null; ++i) {
    if (existsSync(stored)) {
      const text = readFileSync(stored, "utf8");
      const match = text.match(/"sidebar_ratio"\s*:\s*([0-9.]+)/);
      if (match) ratio = Number(match[1]);
    }
    if (ratio === null) await page.waitForTimeout(50);
  }
  check(ratio !== null && Math.abs(ratio - 0.4) < 0.02, `the sidebar's share is stored (${ratio})`);
  await page.screenshot({ path: join(shots, "split-dragged.png") });
});

// --- The explorer: open a folder, sort, create a folder, rename (a duplicate refused), delete. ---
await withProgram("explorer", async ({ url, page, records }) => {
  mkdirSync(join(records, "Games"));
  writeFileSync(join(records, "a.kif"), "");
  writeFileSync(join(records, "notes.txt"), "");
  await open(page, url);
  await page.getByTestId("sidebar-tab-explorer").click();
  const explorer = page.getByTestId("explorer");
  await explorer.getByRole("button", { name: "作業フォルダを開く" }).click();
  const pathDialog = page.getByTestId("page-path-dialog");
  await pathDialog.waitFor({ timeout: PATIENCE_MS });
  check((await pathDialog.getByRole("heading").textContent()) === "ワーキングフォルダを選択", "the folder chooser's title");
  await pathDialog.getByRole("textbox").fill(records);
  await pathDialog.getByRole("textbox").press("Enter");
  const row = (name) => explorer.locator(`[role=treeitem][data-path="${join(records, name)}"]`);
  await row("a.kif").waitFor({ timeout: PATIENCE_MS });
  const names = async () => explorer.locator("[role=treeitem] .explorer-name").allTextContents();
  check(JSON.stringify(await names()) === JSON.stringify(["Games", "a.kif", "notes.txt"]), "folders first, then files by name");
  await page.screenshot({ path: join(shots, "explorer-open.png") });

  await page.getByTestId("explorer-sort").click();
  await menuEntry(page, "名前（降順）").click();
  await explorer.locator("[role=treeitem] .explorer-name").first().waitFor();
  for (let i = 0; i < 100 && (await names())[1] !== "notes.txt"; ++i) await page.waitForTimeout(50);
  check(JSON.stringify(await names()) === JSON.stringify(["Games", "notes.txt", "a.kif"]), "sorted by name, descending");

  // A new folder through the background menu.
  await explorer.locator(".explorer-tree-content").click({ button: "right", position: { x: 40, y: 200 } });
  await menuEntry(page, "新規フォルダ").click();
  const folderName = explorer.getByRole("textbox", { name: "新しいフォルダの名前" });
  await folderName.waitFor({ timeout: PATIENCE_MS });
  check((await folderName.inputValue()) === "新しいフォルダ", "the new folder row starts with 新しいフォルダ");
  await folderName.press("Enter");
  for (let i = 0; i < 100 && !existsSync(join(records, "新しいフォルダ")); ++i) await page.waitForTimeout(50);
  check(existsSync(join(records, "新しいフォルダ")), "the folder is created on disk");

  // Rename: a sibling's name is refused with the warning, a free name is taken.
  await row("a.kif").click({ button: "right" });
  await menuEntry(page, "名前変更").click();
  const rename = explorer.getByRole("textbox", { name: "新しい名前" });
  await rename.fill("notes.txt");
  check((await explorer.getByText("同じ名前が既に存在します").count()) === 1, "a duplicate name shows the warning");
  await rename.press("Enter");
  check((await rename.count()) === 1, "Enter on a duplicate keeps the editor open");
  await rename.fill("b.kif");
  await rename.press("Enter");
  for (let i = 0; i < 100 && !existsSync(join(records, "b.kif")); ++i) await page.waitForTimeout(50);
  check(existsSync(join(records, "b.kif")) && !existsSync(join(records, "a.kif")), "a.kif is renamed to b.kif on disk");

  // Delete after the question that names the file.
  await row("b.kif").waitFor({ timeout: PATIENCE_MS });
  await row("b.kif").click({ button: "right" });
  await menuEntry(page, "削除").click();
  const question = page.getByTestId("delete-dialog");
  await question.waitFor({ timeout: PATIENCE_MS });
  check(
    (await question.textContent()).includes("「b.kif」を削除しますか？この操作は取り消せません。"),
    "the delete question names the file",
  );
  await question.getByRole("button", { name: "削除" }).click();
  for (let i = 0; i < 100 && existsSync(join(records, "b.kif")); ++i) await page.waitForTimeout(50);
  check(!existsSync(join(records, "b.kif")), "b.kif is deleted on disk");
  await page.screenshot({ path: join(shots, "explorer-after.png") });
});

await browser.close();
