// The main window in Chromium against the browser shell, each journey in a fresh data folder and,
// where files are written, a working folder of its own: the title bar and the File menu; "新規" on
// a changed record asks first; saving under a new name through the page's path dialog, with the
// overwrite question whenever the file's existence is not known, writes game.kif as the export
// says; Ctrl+S; the close request asks about unsaved changes and saves before it ends the window;
// automatic saving writes after a change but not during a review, and once the review ends; a
// record read only in part says so when opened and is never written over its file unasked; a
// dragged split stored in layout_prefs.json; the explorer opens a folder, sorts, reloads with one
// notice, creates a folder and a record, renames (a duplicate refused), cuts and pastes, refuses a
// paste into the folder itself and deletes, each checked on disk, draws only the rows in view of a
// large folder, and opens a record through the session switch and the unsaved-changes question; a
// comment still being typed is saved before the window closes. Where a journey needs a changed
// record or a running review at a moment of its choosing, the test rewrites the session snapshot
// the page reads. Screenshots go to the folder given.
//
//   node main_window.mjs <tavum program> <ui folder> <screenshot folder>
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { PATIENCE_MS, boardDrawn, callBackend, check, commentEditor, decodeKif, fail, launchChromium, loadPlaywright, recordedToastTexts, recordToastsAndClipboard, routeBackend, until, onServedPage } from "./harness.mjs";

const [program, uiFolder, shots] = process.argv.slice(2);
if (!program || !uiFolder || !shots) fail("usage: main_window.mjs <tavum> <ui folder> <screenshot folder>");
mkdirSync(shots, { recursive: true });

const playwright = loadPlaywright(uiFolder);
const browser = await launchChromium(playwright);

// JOURNEY=<name> runs that journey alone (while working on it).
async function withProgram(journey, body) {
  if (process.env.JOURNEY && process.env.JOURNEY !== journey) return;
  const records = mkdtempSync(join(tmpdir(), "tavum-records-"));
  try {
    await onServedPage({ browser, program, shots, name: journey }, async ({ run, url, page }) => {
      await recordToastsAndClipboard(page);
      await body({ run, url, page, records });
    });
  } finally {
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

const toastCount = async (page, text) => (await recordedToastTexts(page)).filter((shown) => shown.includes(text)).length;

// Lets the page's event handlers and effects of the last render run: two frames.
const settle = (page) =>
  page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));

// A fake of what the session commands cannot make yet: the session snapshots the page reads carry
// the changed flag, the revision and the review set here (null leaves the backend's value).
function sessionFake() {
  const fake = { changed: null, revision: null, review: undefined, flipped: null };
  const apply = (answer) => {
    if (!answer.resolved) return answer;
    const value = structuredClone(answer.value);
    const session = value.session ?? value;
    const [kind] = Object.keys(session.active ?? {});
    if (!kind) return answer;
    const active = session.active[kind];
    if (fake.changed !== null) active.workspace.changed = fake.changed;
    if (fake.revision !== null) active.workspace.kifu_revision = fake.revision;
    if (fake.flipped !== null) active.workspace.is_flipped = fake.flipped;
    if (fake.review !== undefined && kind === "KifuEdit") active.review = fake.review;
    return { ...answer, value };
  };
  return { fake, rewrite: { get_snapshot: apply, get_session_snapshot: apply } };
}
const runningReview = { phase: "Starting", settings: {}, target_node_id: null };

// Saves the record under the name "game" through the File menu and the page's path dialog,
// answering the overwrite question if the page asks it; the file written is answered.
async function saveAsGame(page, records, menu = true) {
  if (menu) {
    await page.getByTestId("file-menu").click();
    await menuEntry(page, "名前を付けて保存").click();
  }
  const pathDialog = page.getByTestId("page-path-dialog");
  await pathDialog.waitFor({ timeout: PATIENCE_MS });
  await pathDialog.getByTestId("file-browser-name").fill(join(records, "game"));
  await pathDialog.getByTestId("file-browser-name").press("Enter");
  const question = page.getByTestId("page-question-dialog");
  const written = join(records, "game.kif");
  await until(async () => {
    if (await notAvailableToast(page)) fail("save_kifu_file answered that it is not available yet");
    if ((await question.count()) > 0) await question.getByRole("button", { name: "はい" }).click();
    return existsSync(written);
  }, "game.kif on disk");
  return written;
}

// A record's text without its "tavum-data" line, whose ids differ from one export to the next.
const withoutDataLine = (text) => text.split("\n").filter((line) => !line.startsWith("tavum-data")).join("\n");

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
  await until(() => calls.length > 0, "the new record's creation");
  check(calls.join() === "create_new_kifu", "保存しない creates the new record");
});

// --- Saving under a new name: "game" becomes game.kif, the export as KIF in its file encoding. ---
await withProgram("save-as", async ({ url, page, records }) => {
  await open(page, url);
  await page.getByTestId("file-menu").click();
  await menuEntry(page, "名前を付けて保存").click();
  await page.getByTestId("page-path-dialog").waitFor({ timeout: PATIENCE_MS });
  await page.screenshot({ path: join(shots, "save-as-path.png") });
  const written = await saveAsGame(page, records, false);
  await page.getByTestId("titlebar-title").filter({ hasText: "game.kif" }).waitFor({ timeout: PATIENCE_MS });
  check((await page.getByTestId("titlebar-title").textContent()) === "game.kif", "the title names game.kif, unmarked");
  await until(async () => (await toastCount(page, "棋譜を保存しました")) === 1, "the save's notice");
  check(true, "the save is told");

  await page.getByTestId("file-menu").click();
  await menuEntry(page, "KIFをコピー").click();
  await until(async () => (await page.evaluate(() => window.__copied.length)) > 0, "the exported KIF on the clipboard");
  const [exported] = await page.evaluate(() => window.__copied);
  const saved = decodeKif(written);
  check(saved.encoding === "Shift_JIS", "game.kif is written in Shift_JIS");
  check(withoutDataLine(saved.text) === withoutDataLine(exported), "game.kif decoded is the record's KIF export");
  check(exported.includes("手合割：平手"), "the export is the even game");

  // Saving again under the same name asks before the file is overwritten; "いいえ" keeps it.
  writeFileSync(written, "kept");
  await page.getByTestId("file-menu").click();
  await menuEntry(page, "名前を付けて保存").click();
  const pathDialog = page.getByTestId("page-path-dialog");
  await pathDialog.getByTestId("file-browser-name").fill(join(records, "game"));
  await pathDialog.getByTestId("file-browser-name").press("Enter");
  const question = page.getByTestId("page-question-dialog");
  await question.waitFor({ timeout: PATIENCE_MS });
  check((await question.textContent()).includes("game.kif は既に存在します。"), "the question names game.kif");
  await page.screenshot({ path: join(shots, "save-as-overwrite.png") });
  await question.getByRole("button", { name: "いいえ" }).click();
  await question.waitFor({ state: "detached", timeout: PATIENCE_MS });
  await settle(page);
  check(readFileSync(written, "utf8") === "kept", "いいえ leaves the file as it was");
});

// --- Ctrl+S without a file asks for a path; with a dialog open it does nothing; Ctrl+Shift+S asks
// for a new name; with a file Ctrl+S writes the file. ---
await withProgram("ctrl-s", async ({ url, page, records }) => {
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
  // Ctrl+Shift+S is 名前を付けて保存: it asks for a name, and its Escape writes nothing.
  await page.keyboard.press("Control+Shift+s");
  await pathDialog.waitFor({ timeout: PATIENCE_MS });
  check((await pathDialog.getByTestId("file-browser-name").inputValue()) === "", "Ctrl+Shift+S asks for a name, the record having none");
  await page.keyboard.press("Escape");
  await pathDialog.waitFor({ state: "detached", timeout: PATIENCE_MS });

  await page.keyboard.press("Control+s");
  const written = await saveAsGame(page, records, false);
  await page.getByTestId("titlebar-title").filter({ hasText: "game.kif" }).waitFor({ timeout: PATIENCE_MS });
  rmSync(written);
  await page.keyboard.press("Control+s");
  await until(() => existsSync(written), "game.kif written again by Ctrl+S");
  check((await pathDialog.count()) === 0, "Ctrl+S with a current file writes it without a dialog");
});

// The window's end answered here: in a browser tab it stops the program (the browser shell journey
// follows that), while these journeys go on with the program after it.
const keepRunning = { "plugin:window|destroy": () => ({ resolved: true, value: null }) };

// --- The close request: with unsaved changes it asks; cancelled, the window stays; saved, the
// record is written and then the window ends. ---
await withProgram("close-request", async ({ url, page, records }) => {
  const { fake, rewrite } = sessionFake();
  fake.changed = true;
  const route = await routeBackend(page, { rewrite, replace: keepRunning });
  await open(page, url);
  const destroyed = () => route.callsOf("plugin:window|destroy").length;
  route.sendEvent("window-close-requested", null);
  const dialog = page.getByTestId("unsaved-changes-dialog");
  await dialog.waitFor({ timeout: PATIENCE_MS });
  check(
    (await dialog.textContent()).includes("未保存の変更があります。ウィンドウを閉じる前に保存しますか？"),
    "closing a changed record asks first",
  );
  await page.screenshot({ path: join(shots, "close-request.png") });
  await dialog.getByRole("button", { name: "キャンセル" }).click();
  await dialog.waitFor({ state: "detached", timeout: PATIENCE_MS });
  await settle(page);
  check(destroyed() === 0, "キャンセル keeps the window");

  route.sendEvent("window-close-requested", null);
  await dialog.waitFor({ timeout: PATIENCE_MS });
  await dialog.getByRole("button", { name: "保存", exact: true }).click();
  const written = await saveAsGame(page, records, false);
  await until(() => destroyed() === 1, "the window's destroy call");
  check(existsSync(written) && route.callsOf("save_kifu_file").length === 1, "保存 writes game.kif before the window ends");
  const order = route.calls.map((call) => call.cmd);
  check(order.lastIndexOf("save_kifu_file") < order.indexOf("plugin:window|destroy"), "the write comes before the end");
});

// --- The close request with a comment still being typed: the comment goes into the record first,
// the record then counts as changed, and 保存 writes it, comment included, before the window ends. ---
await withProgram("close-request-comment", async ({ page, url, records }) => {
  const path = join(records, "commented.kif");
  writeFileSync(path, "#KIF version=2.0 encoding=UTF-8\n手合割：平手\n手数----指手---------消費時間--\n   1 ７六歩(77)\n   2 ３四歩(33)\n");
  const route = await routeBackend(page, { replace: keepRunning });
  await open(page, url);
  const opened = await callBackend(page, "open_kifu_file", { path });
  check(opened.resolved, `the record opens (${JSON.stringify(opened.value)})`);
  await page.getByTestId("titlebar-title").filter({ hasText: "commented.kif" }).waitFor({ timeout: PATIENCE_MS });
  await page.locator(".move-row").nth(1).click();
  await page.locator(".move-row[data-current]").filter({ hasText: "☗７六歩" }).waitFor({ timeout: PATIENCE_MS });
  const editor = await commentEditor(page);
  await editor.fill("閉じる前のコメント");
  check(await editor.evaluate((field) => document.activeElement === field), "the comment field keeps the focus");
  await page.getByTestId("titlebar-title").filter({ hasText: "commented.kif *" }).waitFor({ timeout: PATIENCE_MS });
  check(route.callsOf("set_comment").length === 0, "nothing is sent while the comment is typed");

  route.sendEvent("window-close-requested", null);
  const dialog = page.getByTestId("unsaved-changes-dialog");
  await dialog.waitFor({ timeout: PATIENCE_MS });
  const sent = route.callsOf("set_comment").map((call) => call.args.comment);
  check(JSON.stringify(sent) === JSON.stringify(["閉じる前のコメント"]), `the typed comment is sent once before the question (${sent})`);
  await boardDrawn(page);
  await page.screenshot({ path: join(shots, "close-request-comment.png") });
  await dialog.getByRole("button", { name: "保存", exact: true }).click();
  await until(() => route.callsOf("plugin:window|destroy").length === 1, "the window's destroy call");
  check(route.callsOf("save_kifu_file").length === 1 && route.callsOf("save_kifu_file")[0].args.path === path, "保存 writes the record's own file");
  const lines = decodeKif(path).text.split(/\r?\n/);
  const move = lines.findIndex((line) => line.includes("７六歩"));
  check(move >= 0 && lines[move + 1] === "*閉じる前のコメント", "commented.kif holds the comment under its move");
  const order = route.calls.map((call) => call.cmd);
  check(order.indexOf("set_comment") < order.indexOf("save_kifu_file") && order.indexOf("save_kifu_file") < order.indexOf("plugin:window|destroy"), "comment, then write, then the end");
  await route.answeredOnce();
});

// --- A record read only in part: the open notice says how far it was read; with automatic saving
// on, a comment typed after it does not write over the file, and Ctrl+S asks first with
// 名前を付けて保存 as the answer that stands, which leaves the file whole. ---
await withProgram("partly-read-record", async ({ url, page, records }) => {
  const path = join(records, "typo.kif");
  // Move 6 (line 14) is written with ASCII digits; moves 7 to 10, the result and a variation follow.
  const text =
    "#KIF version=2.0 encoding=UTF-8\n棋戦：練習対局\n手合割：平手\n先手：青葉\n後手：白石\n" +
    "手数----指手---------消費時間--\n   1 ７六歩(77)\n*初手\n   2 ３四歩(33)\n   3 ２六歩(27)\n" +
    "   4 ８四歩(83)\n   5 ２五歩(26)\n*伸ばす\n   6 32金(41)\n   7 ２四歩(25)\n   8 同　歩(23)\n" +
    "   9 同　飛(28)\n  10 ２三歩打\n  11 中断\nまで10手で中断\n\n変化：3手\n   3 ６六歩(67)\n";
  writeFileSync(path, text);
  const route = await routeBackend(page, {});
  await open(page, url);
  check((await callBackend(page, "set_auto_save_enabled", { enabled: true })).resolved, "automatic saving is switched on");
  await page.getByTestId("file-menu").click();
  await menuEntry(page, "開く").click();
  const pathDialog = page.getByTestId("page-path-dialog");
  await pathDialog.waitFor({ timeout: PATIENCE_MS });
  await pathDialog.getByTestId("file-browser-name").fill(path);
  await pathDialog.getByTestId("file-browser-name").press("Enter");
  await until(async () => (await toastCount(page, "typo.kif は一部しか読み込めませんでした")) === 1, "the notice of a record read in part");
  check((await toastCount(page, "6手目（14行目）以降を読み込めませんでした")) === 1, "the notice names where reading stopped");
  check((await toastCount(page, "typo.kif を開きました")) === 0, "no plain open notice");
  await page.getByTestId("titlebar-title").filter({ hasText: "typo.kif" }).waitFor({ timeout: PATIENCE_MS });
  await boardDrawn(page);
  await page.screenshot({ path: join(shots, "partly-read-open.png") });

  // A comment typed and sent: the record changes, and automatic saving leaves the file alone.
  await page.getByTestId("sidebar-tab-kifu").click();
  await page.locator(".move-row").nth(1).click();
  const editor = await commentEditor(page);
  await editor.fill("開いた後のコメント");
  await page.locator(".move-row").nth(2).click();
  await until(() => route.callsOf("set_comment").length === 1, "the comment sent");
  await page.getByTestId("titlebar-title").filter({ hasText: "typo.kif *" }).waitFor({ timeout: PATIENCE_MS });
  await settle(page);
  check(route.callsOf("save_kifu_file").length === 0, "automatic saving does not write a file read in part");

  // Ctrl+S asks; the answer that stands saves under a new name.
  await page.keyboard.press("Control+s");
  const question = page.getByTestId("partly-read-save-dialog");
  await question.waitFor({ timeout: PATIENCE_MS });
  check((await question.textContent()).includes("6手目（14行目）以降を読み込めませんでした"), "the question says what would be lost");
  const focused = await page.evaluate(() => document.activeElement?.textContent ?? "");
  check(focused.includes("名前を付けて保存"), `名前を付けて保存 has the focus (${focused})`);
  await page.screenshot({ path: join(shots, "partly-read-save-question.png") });
  check(route.callsOf("save_kifu_file").length === 0, "nothing is written while the question is open");
  await page.keyboard.press("Enter");
  await pathDialog.waitFor({ timeout: PATIENCE_MS });
  await pathDialog.getByTestId("file-browser-name").fill(join(records, "copy"));
  await pathDialog.getByTestId("file-browser-name").press("Enter");
  const copy = join(records, "copy.kif");
  await until(() => existsSync(copy), "copy.kif on disk");
  check(readFileSync(path, "utf8") === text, "typo.kif still holds every line it had, moves 7 to 10 among them");
  check(decodeKif(copy).text.includes("*開いた後のコメント"), "copy.kif holds the comment");
  check(route.callsOf("save_kifu_file").every((call) => call.args.path === copy), "only copy.kif was written");
});

// --- Automatic saving: a change of a record with a file is written at once; during a review
// nothing is written until the review ends. ---
await withProgram("auto-save", async ({ url, page, records }) => {
  const { fake, rewrite } = sessionFake();
  const route = await routeBackend(page, { rewrite });
  await open(page, url);
  const enabled = await callBackend(page, "set_auto_save_enabled", { enabled: true });
  check(enabled.resolved === true, "automatic saving is switched on");
  const written = await saveAsGame(page, records);
  await page.getByTestId("titlebar-title").filter({ hasText: "game.kif" }).waitFor({ timeout: PATIENCE_MS });
  const saves = () => route.callsOf("save_kifu_file").length;
  await until(() => saves() === 1, "the one save of save-as");
  await until(async () => (await toastCount(page, "棋譜を保存しました")) === 1, "the save-as notice");
  rmSync(written);

  // A change: the record is written to its file at once, without a toast.
  fake.changed = true;
  fake.revision = 1;
  route.sendEvent("state-updated-event", { updates: ["Session"] });
  await until(() => existsSync(written), "game.kif written by automatic saving");
  check(route.callsOf("save_kifu_file").at(-1).args.path === written, "automatic saving writes the current file");
  check((await page.getByTestId("titlebar-title").textContent()) === "game.kif", "the title carries no mark");
  check((await toastCount(page, "棋譜を保存しました")) === 1, "automatic saving shows no toast");
  rmSync(written);

  // During a review further changes wait. The flipped board marks the snapshot's arrival.
  const before = saves();
  fake.review = runningReview;
  fake.revision = 2;
  fake.flipped = true;
  route.sendEvent("state-updated-event", { updates: ["Session"] });
  await page.getByTestId("titlebar-title").filter({ hasText: "[反転中]" }).waitFor({ timeout: PATIENCE_MS });
  await settle(page);
  check(saves() === before && !existsSync(written), "a change during a review is not written");

  // The review ends: the record is written once.
  fake.review = null;
  route.sendEvent("state-updated-event", { updates: ["Session"] });
  await until(() => existsSync(written), "game.kif written when the review ended");
  check(saves() === before + 1, "once");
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
  // The share may be stored while the divider moves as well as when it is let go: wait for the
  // share it was let go at, and say every share read on the way.
  const stored = join(run.home, "Tavum", "layout_prefs.json");
  let ratio = null;
  await until(() => {
    const match = existsSync(stored) && readFileSync(stored, "utf8").match(/"sidebar_ratio"\s*:\s*([0-9.]+)/);
    if (match && Number(match[1]) !== ratio) {
      ratio = Number(match[1]);
      console.log(`stored sidebar share: ${ratio}`);
    }
    return ratio !== null && Math.abs(ratio - 0.4) < 0.02;
  }, "the sidebar's share of 0.4 stored");
  await page.screenshot({ path: join(shots, "split-dragged.png") });
});

// The explorer's working folder opened through the header's button and the page's path dialog.
async function openWorkingFolder(page, records) {
  // The explorer lives on its own tab of the side panel.
  await page.getByTestId("sidebar-tab-explorer").click();
  const explorer = page.getByTestId("explorer");
  await explorer.getByRole("button", { name: "作業フォルダを開く" }).click();
  const pathDialog = page.getByTestId("page-path-dialog");
  await pathDialog.waitFor({ timeout: PATIENCE_MS });
  check((await pathDialog.getByRole("heading").textContent()) === "作業フォルダを選択", "the folder chooser's title");
  // The folder is typed into the dialog's folder field, shown, then chosen.
  await pathDialog.getByTestId("file-browser-location").fill(records);
  await pathDialog.getByTestId("file-browser-location").press("Enter");
  await until(async () => (await pathDialog.getByTestId("file-browser").getAttribute("data-folder")) === records, "the dialog shows the records folder");
  await pathDialog.getByRole("button", { name: "このフォルダを選択", exact: true }).click();
  const row = (name) => explorer.locator(`[role=treeitem][data-path="${join(records, name)}"]`);
  return { explorer, row };
}

// --- The explorer: open a folder, sort, reload, create a folder and a record, rename (a duplicate
// refused), cut and paste, refuse a paste into itself, delete. ---
await withProgram("explorer", async ({ url, page, records }) => {
  mkdirSync(join(records, "Games"));
  writeFileSync(join(records, "a.kif"), "");
  writeFileSync(join(records, "notes.txt"), "");
  // A scan quicker than the page's refetch is never seen running; the first explorer snapshot
  // after a reload is asked for is made to show it running, as a larger folder would.
  let showScanning = false;
  const route = await routeBackend(page, {
    replace: {
      reload_explorer: () => void (showScanning = true),
    },
    rewrite: {
      get_explorer_snapshot: (answer) => {
        if (!showScanning || !answer.resolved) return answer;
        showScanning = false;
        return { ...answer, value: { ...answer.value, scan_state: "Scanning" } };
      },
    },
  });
  await open(page, url);
  const { explorer, row } = await openWorkingFolder(page, records);
  await row("a.kif").waitFor({ timeout: PATIENCE_MS });
  const names = async () => explorer.locator("[role=treeitem] .explorer-name").allTextContents();
  check(JSON.stringify(await names()) === JSON.stringify(["Games", "a.kif", "notes.txt"]), "folders first, then files by name");
  await boardDrawn(page);
  await page.screenshot({ path: join(shots, "explorer-open.png") });

  check((await page.getByTestId("explorer-sort").getAttribute("title")) === "並び替え", "the sort button's tooltip");
  await page.getByTestId("explorer-sort").click();
  await menuEntry(page, "名前（降順）").click();
  await until(async () => (await names())[1] === "notes.txt", "the descending order");
  check(JSON.stringify(await names()) === JSON.stringify(["Games", "notes.txt", "a.kif"]), "sorted by name, descending");
  await page.getByTestId("explorer-sort").click();
  await menuEntry(page, "名前（昇順）").click();
  await until(async () => (await names())[1] === "a.kif", "the ascending order again");

  // Reload: a file added behind the program's back shows, with one notice; a later rescan that
  // nobody asked for shows none.
  writeFileSync(join(records, "added.kif"), "");
  await explorer.getByRole("button", { name: "更新" }).click();
  await until(() => route.callsOf("reload_explorer").length === 1 && !showScanning, "the scan seen running");
  // Whatever the backend announced meanwhile, one more snapshot shows the scan over.
  route.sendEvent("state-updated-event", { updates: ["Explorer"] });
  await row("added.kif").waitFor({ timeout: PATIENCE_MS });
  const refreshed = () => toastCount(page, "一覧が更新されました");
  await until(async () => (await refreshed()) === 1, "the reload's notice");
  showScanning = true;
  route.sendEvent("state-updated-event", { updates: ["Explorer"] });
  await until(() => !showScanning, "the unrelated rescan seen running");
  const fetches = route.callsOf("get_explorer_snapshot").length;
  route.sendEvent("state-updated-event", { updates: ["Explorer"] });
  await until(() => route.callsOf("get_explorer_snapshot").length > fetches, "the rescan's end fetched");
  await settle(page);
  check((await refreshed()) === 1, "one notice for the reload, none for the later rescan");

  // A new folder through the background menu.
  await explorer.locator(".explorer-tree-content").click({ button: "right", position: { x: 40, y: 200 } });
  await menuEntry(page, "新規フォルダ").click();
  const folderName = explorer.getByRole("textbox", { name: "新しいフォルダの名前" });
  await folderName.waitFor({ timeout: PATIENCE_MS });
  check((await folderName.inputValue()) === "新しいフォルダ", "the new folder row starts with 新しいフォルダ");
  await folderName.press("Enter");
  await until(() => existsSync(join(records, "新しいフォルダ")), "the new folder on disk");
  check(true, "the folder is created on disk");

  // A new record: "abc" becomes abc.kif.
  await explorer.locator(".explorer-tree-content").click({ button: "right", position: { x: 40, y: 300 } });
  await menuEntry(page, "新規棋譜").click();
  const kifuName = explorer.getByRole("textbox", { name: "新しい棋譜の名前" });
  await kifuName.waitFor({ timeout: PATIENCE_MS });
  check((await kifuName.inputValue()) === "新しい棋譜.kif", "the new record row starts with 新しい棋譜.kif");
  await kifuName.fill("abc");
  await kifuName.press("Enter");
  await until(() => existsSync(join(records, "abc.kif")), "abc.kif on disk");
  await until(async () => (await toastCount(page, "棋譜を作成しました")) === 1, "the record's notice");
  check(true, "the record is created on disk as abc.kif");

  // Rename: a sibling's name is refused with the warning, a free name is taken.
  await row("a.kif").click({ button: "right" });
  await menuEntry(page, "名前変更").click();
  const rename = explorer.getByRole("textbox", { name: "新しい名前" });
  await rename.fill("notes.txt");
  check((await explorer.getByText("同じ名前が既に存在します").count()) === 1, "a duplicate name shows the warning");
  await page.screenshot({ path: join(shots, "explorer-duplicate.png") });
  await rename.press("Enter");
  check((await rename.count()) === 1, "Enter on a duplicate keeps the editor open");
  await rename.fill("b.kif");
  await rename.press("Enter");
  await until(() => existsSync(join(records, "b.kif")), "b.kif on disk");
  check(!existsSync(join(records, "a.kif")), "a.kif is renamed to b.kif on disk");

  // Cut b.kif and paste it into Games.
  await row("b.kif").waitFor({ timeout: PATIENCE_MS });
  await row("b.kif").click({ button: "right" });
  await menuEntry(page, "切り取り").click();
  check((await row("b.kif").getAttribute("data-cut")) === "", "the cut row is marked");
  await row("Games").click({ button: "right" });
  await menuEntry(page, "貼り付け").click();
  await until(() => existsSync(join(records, "Games", "b.kif")), "b.kif moved into Games");
  check(!existsSync(join(records, "b.kif")), "the cut file left its folder");

  // A folder cut and pasted into itself is refused and nothing moves.
  await row("Games").click({ button: "right" });
  await menuEntry(page, "切り取り").click();
  await row("Games").click({ button: "right" });
  await menuEntry(page, "貼り付け").click();
  await until(async () => (await toastCount(page, "フォルダ自身やその中には貼り付けられません")) === 1, "the refusal");
  check(existsSync(join(records, "Games", "b.kif")), "the refused paste moves nothing");
  check(route.callsOf("move_explorer_items").length === 1, "the refused paste sends nothing");
  await page.screenshot({ path: join(shots, "explorer-pasted.png") });

  // Delete after the question that names the file.
  await row("abc.kif").click({ button: "right" });
  await menuEntry(page, "削除").click();
  const question = page.getByTestId("delete-dialog");
  await question.waitFor({ timeout: PATIENCE_MS });
  check(
    (await question.textContent()).includes("「abc.kif」を削除しますか？この操作は取り消せません。"),
    "the delete question names the file",
  );
  await question.getByRole("button", { name: "削除" }).click();
  await until(() => !existsSync(join(records, "abc.kif")), "abc.kif gone from disk");
  check(true, "abc.kif is deleted on disk");
  await page.screenshot({ path: join(shots, "explorer-after.png") });
});

// --- A large working folder: only the rows in view are in the document; scrolled to the bottom,
// the last record is there and can be renamed, on disk. ---
await withProgram("explorer-large", async ({ url, page, records }) => {
  const name = (i) => `game-${String(i).padStart(3, "0")}.kif`;
  for (let i = 0; i < 400; i++) writeFileSync(join(records, name(i)), "");
  await open(page, url);
  const { explorer, row } = await openWorkingFolder(page, records);
  await row(name(0)).waitFor({ timeout: PATIENCE_MS });
  const drawn = await explorer.locator("[role=treeitem]").count();
  check(drawn > 10 && drawn < 100, `of 400 rows only those in view are drawn (${drawn})`);
  check((await row(name(399)).count()) === 0, "the last row is not drawn while out of view");
  await page.getByTestId("explorer-tree").evaluate((tree) => (tree.scrollTop = tree.scrollHeight));
  await row(name(399)).waitFor({ timeout: PATIENCE_MS });
  check((await row(name(0)).count()) === 0, "scrolled to the bottom, the first row has gone");
  const box = await row(name(399)).boundingBox();
  const view = await page.getByTestId("explorer-tree").boundingBox();
  check(box.y >= view.y && box.y + box.height <= view.y + view.height, "the last row is inside the view");
  await page.screenshot({ path: join(shots, "explorer-large.png") });
  await row(name(399)).click({ button: "right" });
  await menuEntry(page, "名前変更").click();
  const rename = explorer.getByRole("textbox", { name: "新しい名前" });
  await rename.fill("last.kif");
  await rename.press("Enter");
  await until(() => existsSync(join(records, "last.kif")), "last.kif on disk");
  check(!existsSync(join(records, name(399))), "the last record is renamed on disk");
});

// --- The explorer opens a record: a running review is stopped first, then the changed record
// asks whether to save; "保存しない" opens the file. ---
await withProgram("explorer-open-record", async ({ url, page, records }) => {
  writeFileSync(
    join(records, "match.kif"),
    "#KIF version=2.0 encoding=UTF-8\n手合割：平手\n先手：青葉\n後手：白石\n手数----指手---------消費時間--\n   1 ７六歩(77)\n   2 ３四歩(33)\n",
  );
  writeFileSync(join(records, "notes.txt"), "");
  const { fake, rewrite } = sessionFake();
  fake.changed = true;
  fake.review = runningReview;
  const route = await routeBackend(page, { rewrite });
  await open(page, url);
  const { row } = await openWorkingFolder(page, records);
  await row("match.kif").waitFor({ timeout: PATIENCE_MS });

  await row("notes.txt").dblclick();
  await until(async () => (await toastCount(page, "notes.txt")) === 1, "the notice about notes.txt");
  check(route.callsOf("open_kifu_file").length === 0, "a file that is no record is not opened");

  await row("match.kif").dblclick();
  const modeSwitch = page.getByTestId("mode-switch-dialog");
  await modeSwitch.waitFor({ timeout: PATIENCE_MS });
  check((await modeSwitch.getByRole("heading").textContent()) === "検討を停止しますか？", "a running review is asked about first");
  await modeSwitch.getByRole("button", { name: "停止する" }).click();
  await until(() => route.callsOf("stop_review").length === 1, "the review's stop");
  // The review is the test's own, so the backend has none to stop: the way on does not depend on
  // the stop's answer.
  fake.review = null;
  const unsaved = page.getByTestId("unsaved-changes-dialog");
  await unsaved.waitFor({ timeout: PATIENCE_MS });
  check(
    (await unsaved.textContent()).includes("未保存の変更があります。ファイルを開く前に保存しますか？"),
    "then the changed record asks before the file is opened",
  );
  check(route.callsOf("open_kifu_file").length === 0, "nothing is opened while the questions are open");
  await page.screenshot({ path: join(shots, "explorer-open-record.png") });
  fake.changed = null;
  await unsaved.getByRole("button", { name: "保存しない" }).click();
  await page.getByTestId("titlebar-title").filter({ hasText: "match.kif" }).waitFor({ timeout: PATIENCE_MS });
  check(route.callsOf("open_kifu_file")[0].args.path === join(records, "match.kif"), "保存しない opens match.kif");
  // The record's moves as the file has them, in the move list on the record tab.
  await page.getByTestId("sidebar-tab-kifu").click();
  await page.locator(".move-row").filter({ hasText: "☖３四歩" }).waitFor({ timeout: PATIENCE_MS });
  await page.getByTestId("sidebar-tab-explorer").click();
  await row("match.kif").waitFor({ timeout: PATIENCE_MS });
  const players = Object.values((await callBackend(page, "get_snapshot")).value.session.active)[0].workspace.kifu.game_info;
  check(players.black_player === "青葉" && players.white_player === "白石", `the record's players are read from disk (${JSON.stringify(players)})`);
  await until(async () => (await toastCount(page, "match.kif を開きました")) === 1, "the opened record's notice");
  check(true, "the record read from disk is shown, with its notice");
  await page.locator(".explorer-tree-content").click({ position: { x: 40, y: 200 } });
  await until(async () => (await row("match.kif").getAttribute("data-open-record")) === "", "the open record's mark");
  check(true, "its row is marked as the open record");
});

await browser.close();
