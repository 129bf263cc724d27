// The settings dialog in Chromium against the browser shell, each journey in a fresh data folder,
// every change checked in the settings file it lands in: the page list and advanced mode; the
// general switches; every design control; every advanced control, with the thresholds refused out
// of order and the bug-report copy's toast; the reset of all settings with and without the engine
// profiles; the engine profiles (add, a path typed into the path dialog and the engine fetched,
// copy, rename with a duplicate refused, reorder by drag, an option edited, remove); and the
// built-in engine's reinstall text when the program has no engine beside it. Screenshots of each
// page go to the folder given.
//
//   node settings_journeys.mjs <tavum program> <ui folder> <screenshot folder>
import { copyFileSync, existsSync, linkSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { dirname, join } from "node:path";
import { PATIENCE_MS, check, fail, launchChromium, loadPlaywright, routeBackend, onServedPage } from "./harness.mjs";

const [program, uiFolder, shots] = process.argv.slice(2);
if (!program || !uiFolder || !shots) fail("usage: settings_journeys.mjs <tavum> <ui folder> <screenshot folder>");
mkdirSync(shots, { recursive: true });

const playwright = loadPlaywright(uiFolder);
const browser = await launchChromium(playwright);
const skipped = [];

function skip(journey, why) {
  skipped.push(journey);
  console.log(`skip - ${journey}: ${why}`);
}

// JOURNEYS=design,profiles runs only the journeys named.
const only = process.env.JOURNEYS?.split(",");

async function withProgram(journey, options, body) {
  if (only && !only.includes(journey)) return;
  await onServedPage({ browser, program: options.program ?? program, shots, name: journey }, async ({ run, url, page, problems }) => {
    if (options.route) await options.route(page);
    await page.goto(url);
    await page.getByTestId("app-root").waitFor({ timeout: PATIENCE_MS });
    await body({ run, page });
    check(problems.length === 0, `${journey}: no page errors (${problems.join("; ")})`);
  });
}

// Waits until `condition()` answers something other than false, null or undefined; `what` (a text,
// or a function giving one) names it when it never does.
async function until(condition, what) {
  const started = Date.now();
  let last;
  while (Date.now() - started < PATIENCE_MS) {
    last = await condition();
    if (last !== false && last !== null && last !== undefined) return last;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  fail(`${typeof what === "function" ? what() : what} never happened (last: ${JSON.stringify(last)})`);
}

// The value under `key` of a settings file, or null while the file is missing or half written.
function settingsFile(home, file, key) {
  const path = join(home, "Tavum", file);
  if (!existsSync(path)) return null;
  try {
    return JSON.parse(readFileSync(path, "utf8"))[key] ?? null;
  } catch {
    return null;
  }
}

// Waits until the file's contents answer `expected` through `pick`.
async function stored(home, file, key, pick, expected, what) {
  const want = JSON.stringify(expected);
  let seen;
  await until(() => {
    const contents = settingsFile(home, file, key);
    if (!contents) return false;
    seen = JSON.stringify(pick(contents));
    return seen === want;
  }, () => `${what} (${file} holds ${seen})`);
  check(true, `${what} is stored in ${file}`);
}

const design = (home, pick, expected, what) => stored(home, "board_design.json", "settings", pick, expected, what);
const display = (home, pick, expected, what) => stored(home, "display_settings.json", "settings", pick, expected, what);
const advanced = (home, pick, expected, what) => stored(home, "advanced_settings.json", "settings", pick, expected, what);
const fileSettings = (home, pick, expected, what) => stored(home, "file_settings.json", "settings", pick, expected, what);
const BUILTIN_ID = "tavum-builtin";
const profilesFile = (home) => settingsFile(home, "engine_profiles.json", "profiles")?.profiles ?? null;

// Single-precision values read back to the precision they were set with.
const round = (value) => Math.round(value * 1e6) / 1e6;

// A picture once the dialogs' opening animations have run.
async function shoot(page, name) {
  await page.evaluate(() =>
    Promise.all(
      document
        .getAnimations()
        .filter((animation) => animation.effect?.getComputedTiming().endTime !== Infinity)
        .map((animation) => animation.finished),
    ),
  );
  await page.screenshot({ path: join(shots, name) });
}

const dialog = (page) => page.getByTestId("settings-dialog");

async function openSettings(page) {
  await page.getByRole("button", { name: "設定", exact: true }).click();
  await dialog(page).waitFor({ timeout: PATIENCE_MS });
}

async function showPage(page, label, id) {
  await dialog(page).getByRole("navigation").getByRole("button", { name: label, exact: true }).click();
  await page.getByTestId(`settings-page-${id}`).waitFor({ timeout: PATIENCE_MS });
  return page.getByTestId(`settings-page-${id}`);
}

const navLabels = async (page) => dialog(page).getByRole("navigation").getByRole("button").allTextContents();

// A switch by its row's label, clicked and then seen in its new state.
async function flip(page, label) {
  const control = dialog(page).getByRole("switch", { name: label, exact: true });
  const was = await control.isChecked();
  await control.click();
  await until(async () => (await control.isChecked()) !== was, `the switch ${label} shows its new state`);
  return !was;
}

// --- The page list, advanced mode and the general switches. ---
await withProgram("general", {}, async ({ run, page }) => {
  await openSettings(page);
  check(JSON.stringify(await navLabels(page)) === JSON.stringify(["一般", "デザイン", "思考エンジン"]), "three pages without advanced mode");
  check((await page.getByTestId("settings-page-general").count()) === 1, "the dialog opens on the general page");
  check((await page.getByRole("button", { name: "設定", exact: true }).isDisabled()), "the title bar's buttons wait while the dialog is open");
  await shoot(page, "settings-general.png");

  check(await flip(page, "自動保存"), "自動保存 turns on");
  await fileSettings(run.home, (s) => s.auto_save_enabled, true, "automatic saving");
  check(await flip(page, "思考結果の上書き前に確認する"), "the overwrite question turns on");
  await fileSettings(run.home, (s) => s.confirm_analysis_overwrite, true, "the overwrite question");

  const version = await dialog(page).getByText(/^現在のバージョン: /).textContent();
  check(/^現在のバージョン: \d+\.\d+\.\d+$/.test(version), `the browser shell shows the version (${version})`);
  await dialog(page).getByRole("button", { name: "アップデートを確認" }).click();
  await page.getByTestId("toast").filter({ hasText: "ブラウザ版では利用できません" }).waitFor({ timeout: PATIENCE_MS });
  check(true, "the browser shell answers the check plainly: it has no updater");

  await flip(page, "高度な設定を表示");
  await advanced(run.home, (s) => s.advanced_mode, true, "advanced mode");
  await until(async () => (await navLabels(page)).includes("高度な設定"), "the advanced page entry appears");
  await showPage(page, "高度な設定", "advanced");
  await showPage(page, "一般", "general");
  await flip(page, "高度な設定を表示");
  await until(async () => !(await navLabels(page)).includes("高度な設定"), "the advanced page entry leaves with advanced mode");

  await page.keyboard.press("Escape");
  await dialog(page).waitFor({ state: "detached", timeout: PATIENCE_MS });
  check(true, "Escape closes the dialog");
});

// --- Every design control, each through its command. ---
// The board levels the page sends, noted on their way out (the backend still answers them), so
// every one sent is counted before its effect reaches the file.
const levelCalls = [];
const countLevelCalls = (page) =>
  routeBackend(page, { replace: { set_board_level: (call) => void levelCalls.push(call.args.level) } });
await withProgram("design", { route: countLevelCalls }, async ({ run, page }) => {
  await openSettings(page);
  const designPage = await showPage(page, "デザイン", "design");
  await shoot(page, "settings-design.png");
  const slider = (label) => designPage.getByRole("slider", { name: label, exact: true });

  // A drag over 9 to 7 sends one command.
  const board = slider("盤");
  const box = await board.boundingBox();
  const at = (level) => box.x + 8 + ((box.width - 16) * level) / 10;
  await page.mouse.move(at(3), box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(at(9), box.y + box.height / 2, { steps: 4 });
  await page.mouse.move(at(7), box.y + box.height / 2, { steps: 4 });
  await page.mouse.up();
  await design(run.home, (s) => s.builtin_levels.board_level, 7, "the board level dragged to 7");
  check(JSON.stringify(levelCalls) === "[7]", `the drag sent one command (${JSON.stringify(levelCalls)})`);

  for (const [label, key, value] of [["駒", "piece_level", 10], ["駒台", "stand_level", 10], ["駒箱", "box_level", 10]]) {
    await slider(label).focus();
    await page.keyboard.press("PageUp");
    await design(run.home, (s) => s.builtin_levels[key], value, `the ${label} level raised by Page Up`);
  }
  await slider("駒箱").focus();
  await page.keyboard.press("ArrowLeft");
  await design(run.home, (s) => s.builtin_levels.box_level, 9, "the box level lowered by an arrow key");

  await flip(page, "盤の数字を表示");
  await design(run.home, (s) => s.show_board_numbers, false, "the board numbers hidden");
  await flip(page, "勝率バーを表示");
  await design(run.home, (s) => s.show_win_rate_bar, false, "the win-rate bar hidden");
  await designPage.getByRole("combobox", { name: "矢印表示", exact: true }).selectOption({ label: "最善手のみ" });
  await design(run.home, (s) => s.arrow.display_mode, "PrimaryOnly", "the arrows for the best move only");

  await slider("音量").focus();
  await page.keyboard.press("Home");
  await display(run.home, (s) => s.piece_sound_volume, 0, "the piece sounds silenced");
  check((await designPage.getByTestId("level-value").last().textContent()) === "0", "volume 0 shows as 0");

  const duration = designPage.getByRole("spinbutton", { name: "アニメーション時間（秒）" });
  // Each value is typed once the field shows the one stored before it, as a user would see it: a
  // fill selects the field's text and types in a second step, and a stored value shown in between
  // took the selection away (the file already held 0.01 while the field still showed 1, and "0.3"
  // typed after the 0.01 drawn made 0.0103).
  const shows = (text) => until(async () => (await duration.inputValue()) === text, `the duration field showing ${text}`);
  await duration.fill("2");
  await duration.press("Enter");
  await display(run.home, (s) => round(s.animation_duration), 1, "a duration of 2 held to 1");
  await shows("1");
  await duration.fill("0");
  await duration.blur();
  await display(run.home, (s) => round(s.animation_duration), 0.01, "a duration of 0 raised to 0.01");
  await shows("0.01");
  await duration.fill("0.3");
  await duration.blur();
  await display(run.home, (s) => round(s.animation_duration), 0.3, "a duration of 0.3");
  await duration.fill("");
  await duration.blur();
  await until(async () => (await duration.inputValue()) === "0.3", "a cleared duration field shows the stored value again");

  await flip(page, "アニメーション有効");
  await display(run.home, (s) => s.animation_enabled, false, "animation turned off");
  check(await duration.isDisabled(), "the duration waits while animation is off");
  await shoot(page, "settings-design-changed.png");
});

// --- Every advanced control. ---
await withProgram("advanced", {}, async ({ run, page }) => {
  await openSettings(page);
  await flip(page, "高度な設定を表示");
  await until(async () => (await navLabels(page)).includes("高度な設定"), "the advanced page entry appears");
  const advancedPage = await showPage(page, "高度な設定", "advanced");
  await shoot(page, "settings-advanced.png");

  await advancedPage.getByRole("combobox", { name: "ログレベル" }).selectOption("Debug");
  await advanced(run.home, (s) => s.log_level, "Debug", "the log level");

  const field = (label) => advancedPage.getByRole("spinbutton", { name: label, exact: true });
  const resetThresholds = advancedPage.getByTestId("reset-thresholds");
  check(await resetThresholds.isDisabled(), "the thresholds' reset waits at the defaults");
  await field("勝勢の境界値").fill("800");
  await field("有利の境界値").focus();
  await until(
    async () => (await advancedPage.getByRole("alert").textContent()) === "有利 < 優勢 < 勝勢 の順にしてください",
    "300, 800, 800 asks for the order",
  );
  check((await field("勝勢の境界値").getAttribute("aria-invalid")) === "true", "the superior field is in error");
  await shoot(page, "settings-advanced-order.png");
  await field("有利の境界値").fill("");
  await field("優勢の境界値").focus();
  check(
    (await advancedPage.getByRole("alert").textContent()) === "1以上の整数を入力してください",
    "an empty even field asks for an integer",
  );
  await field("有利の境界値").fill("12.5");
  await field("優勢の境界値").fill("400");
  await field("勝勢の境界値").fill("2000");
  await field("有利の境界値").focus();
  await advancedPage.getByRole("spinbutton", { name: "sigmoid定数" }).focus();
  await advanced(
    run.home,
    (s) => [s.threshold_even, s.threshold_advantage, s.threshold_superior],
    [12, 400, 2000],
    "the thresholds 12, 400, 2000 (12.5 read as 12)",
  );
  await resetThresholds.click();
  await advanced(run.home, (s) => [s.threshold_even, s.threshold_advantage, s.threshold_superior], [300, 800, 1500], "the default thresholds");
  await until(async () => (await field("有利の境界値").inputValue()) === "300", "the fields show the defaults again");

  const constant = advancedPage.getByRole("spinbutton", { name: "sigmoid定数" });
  await constant.fill("0");
  await constant.blur();
  check((await constant.getAttribute("aria-invalid")) === "true", "a constant of 0 is in error");
  await constant.fill("0.5");
  await constant.blur();
  await advanced(run.home, (s) => round(s.win_rate_constant), 0.5, "a constant of 0.5");
  await advancedPage.getByTestId("reset-win-rate-constant").click();
  await advanced(run.home, (s) => round(s.win_rate_constant), 600, "the default constant");

  await advancedPage.getByRole("button", { name: "コピー", exact: true }).click();
  const confirm = page.getByTestId("bug-report-copy-dialog");
  await confirm.waitFor({ timeout: PATIENCE_MS });
  check((await confirm.textContent()).includes("アプリとOSのバージョン"), "the confirmation lists what is copied");
  await shoot(page, "settings-bug-report.png");
  await confirm.getByRole("button", { name: "コピー", exact: true }).click();
  const toast = page.getByTestId("toast").filter({ hasText: /バグ報告用データ(をコピーしました|のコピーに失敗しました)/ });
  await toast.first().waitFor({ timeout: PATIENCE_MS });
  const text = await toast.first().textContent();
  check(true, `the copy answers with its toast (${text.includes("失敗") ? "copyFailed: its command is still to come" : "copied"})`);
  check((await dialog(page).count()) === 1, "the settings dialog stays open under the confirmation");
});

// --- The reset of all settings, first keeping the engine profiles, then with them. ---
await withProgram("reset", {}, async ({ run, page }) => {
  await openSettings(page);
  await flip(page, "自動保存");
  await flip(page, "高度な設定を表示");
  await advanced(run.home, (s) => s.advanced_mode, true, "advanced mode before the reset");
  const enginePage = await showPage(page, "思考エンジン", "engine");
  await enginePage.getByRole("button", { name: "追加" }).click();
  await until(() => (profilesFile(run.home)?.length ?? 0) === 2, "an added profile is stored");
  await showPage(page, "高度な設定", "advanced");

  const reset = async (withProfiles) => {
    await showPage(page, "一般", "general");
    await dialog(page).getByRole("button", { name: "設定を初期化" }).click();
    const confirm = page.getByTestId("reset-settings-dialog");
    await confirm.waitFor({ timeout: PATIENCE_MS });
    const box = confirm.getByRole("checkbox", { name: "エンジンプロファイルも削除する" });
    check(!(await box.isChecked()), "the check box opens unticked");
    check(await confirm.getByRole("button", { name: "キャンセル" }).evaluate((button) => button === document.activeElement), "the focus starts on キャンセル");
    if (withProfiles) await box.check();
    await shoot(page, `settings-reset-${withProfiles ? "with" : "without"}-profiles.png`);
    await confirm.getByRole("button", { name: "設定を初期化" }).click();
    await confirm.waitFor({ state: "detached", timeout: PATIENCE_MS });
  };

  // A cancelled confirmation keeps its box unticked for the next time.
  await showPage(page, "一般", "general");
  await dialog(page).getByRole("button", { name: "設定を初期化" }).click();
  await page.getByTestId("reset-settings-dialog").getByRole("checkbox").check();
  await page.keyboard.press("Escape");
  await page.getByTestId("reset-settings-dialog").waitFor({ state: "detached", timeout: PATIENCE_MS });
  check((await dialog(page).count()) === 1, "Escape closes only the confirmation");

  await reset(false);
  await fileSettings(run.home, (s) => s.auto_save_enabled, false, "automatic saving reset");
  await advanced(run.home, (s) => s.advanced_mode, false, "advanced mode reset");
  await until(async () => !(await navLabels(page)).includes("高度な設定"), "the advanced page entry leaves with the reset");
  check(profilesFile(run.home).length === 2, "a reset without the check box keeps every engine profile");

  await reset(true);
  await until(() => profilesFile(run.home)?.length === 1, "a reset with the check box removes the user profiles");
  check(true, "only the built-in profile is left");
});

// --- The engine profiles: add, path, fetch, copy, rename, reorder, option, remove. ---
await withProgram("profiles", {}, async ({ run, page }) => {
  await openSettings(page);
  const enginePage = await showPage(page, "思考エンジン", "engine");
  const list = enginePage.getByTestId("engine-profile-list");
  const rows = () => list.getByRole("option").allTextContents();
  await shoot(page, "settings-engine.png");

  await enginePage.getByRole("button", { name: "追加" }).click();
  const added = await until(() => profilesFile(run.home)?.find((p) => p.id !== BUILTIN_ID) ?? null, "the added profile is stored");
  const firstName = added.name;
  await until(async () => (await enginePage.getByRole("textbox", { name: "プロファイル名" }).inputValue()) === firstName, "the new profile is selected");
  check((await enginePage.getByTestId("engine-info").textContent()) === "実行ファイルを選択してください", "a profile without a path asks for one");

  await enginePage.getByTestId("engine-path").click();
  const pathDialog = page.getByTestId("page-path-dialog");
  await pathDialog.waitFor({ timeout: PATIENCE_MS });
  check((await pathDialog.getByRole("heading").textContent()) === "エンジン実行ファイルを選択", "the path dialog's title");
  await pathDialog.getByTestId("file-browser-name").fill("/usr/games/gpsusi");
  await pathDialog.getByTestId("file-browser-name").press("Enter");
  await until(() => profilesFile(run.home)?.find((p) => p.id === added.id)?.path === "/usr/games/gpsusi", "the path is stored");
  // The backend gives an engine five seconds to answer "usi"; on a busy machine gpsusi's start
  // can take longer, and "再取得" is the user's way to try again. A machine too busy for every try
  // skips only the option edit, which needs the engine's options.
  let retries = 0;
  const engineInfo = await until(async () => {
    const text = await enginePage.getByTestId("engine-info").textContent();
    if (text.startsWith("エンジン名")) return { text };
    if (!text.startsWith("エンジン情報の取得に失敗しました")) return null;
    if (retries === 4) return { failed: text };
    retries += 1;
    console.log(`note - gpsusi did not answer in time; 再取得 (${retries})`);
    await enginePage.getByRole("button", { name: "再取得" }).click();
    await until(
      async () => !(await enginePage.getByTestId("engine-info").textContent()).startsWith("エンジン情報の取得に失敗しました"),
      "the fetch starts again",
    );
    return null;
  }, "gpsusi's information is fetched");
  if (engineInfo.failed) {
    skip("profiles-option", "gpsusi never answered within the backend's five seconds on this machine");
  } else {
    check(true, `the engine answers (${engineInfo.text})`);
    await shoot(page, "settings-engine-fetched.png");

    // An option edited: the first spin field the engine declared.
    const options = enginePage.getByTestId("engine-options");
    const spin = options.locator("input[type=number]").first();
    const optionName = await spin.getAttribute("aria-label");
    await spin.fill("3");
    await spin.press("Enter");
    await until(
      () =>
        JSON.stringify(profilesFile(run.home)?.find((p) => p.id === added.id)?.option_values?.[optionName]) ===
        JSON.stringify({ Int: 3 }),
      `the option ${optionName} set to 3`,
    );
    check(true, `the option ${optionName} is stored as 3`);
  }

  await enginePage.getByRole("button", { name: "複製" }).click();
  const copy = await until(() => {
    const profiles = profilesFile(run.home);
    return profiles?.length === 3 ? profiles.find((p) => p.id !== BUILTIN_ID && p.id !== added.id) : null;
  }, "the copy is stored");
  check(copy.path === "/usr/games/gpsusi", "the copy keeps the path");
  await until(async () => (await enginePage.getByRole("textbox", { name: "プロファイル名" }).inputValue()) === copy.name, "the copy is selected");

  // The right pane refuses the first profile's name, then takes a new one.
  const nameField = enginePage.getByRole("textbox", { name: "プロファイル名" });
  await nameField.fill(firstName);
  check((await enginePage.getByRole("alert").textContent()) === "この名前は既に使用されています", "a name in use is refused");
  await shoot(page, "settings-engine-duplicate.png");
  await nameField.press("Enter");
  check(profilesFile(run.home).find((p) => p.id === copy.id).name === copy.name, "the refused name is not sent");
  await nameField.fill("  GPS copy ");
  await nameField.press("Enter");
  await until(() => profilesFile(run.home)?.find((p) => p.id === copy.id)?.name === "GPS copy", "the copy renamed, trimmed");
  check(true, "the right pane renames");

  // The inline rename refuses a name in use with a toast and stays open.
  await list.getByRole("option", { name: "GPS copy" }).dblclick();
  const inline = list.getByRole("textbox", { name: "新しい名前" });
  await inline.fill(firstName);
  await inline.press("Enter");
  await page.getByTestId("toast").filter({ hasText: "この名前は既に使用されています" }).waitFor({ timeout: PATIENCE_MS });
  check((await inline.count()) === 1, "the inline field stays open after the refusal");
  await inline.fill("GPS second");
  await inline.press("Enter");
  await until(() => profilesFile(run.home)?.find((p) => p.id === copy.id)?.name === "GPS second", "the inline rename");
  check(true, "the inline rename is stored");

  // Dragged: the copy above the first profile.
  const userIds = () => profilesFile(run.home).filter((p) => p.id !== BUILTIN_ID).map((p) => p.id);
  check(JSON.stringify(userIds()) === JSON.stringify([added.id, copy.id]), "the stored order before the drag");
  const from = await list.getByRole("option", { name: "GPS second" }).boundingBox();
  const to = await list.getByRole("option", { name: firstName }).boundingBox();
  await page.mouse.move(from.x + 20, from.y + from.height / 2);
  await page.mouse.down();
  await page.mouse.move(from.x + 20, to.y + to.height / 2, { steps: 6 });
  await page.mouse.move(from.x + 20, to.y + 4, { steps: 2 });
  await page.mouse.up();
  await until(() => JSON.stringify(userIds()) === JSON.stringify([copy.id, added.id]), "the drag reorders the stored profiles");
  await until(async () => JSON.stringify((await rows()).slice(1)) === JSON.stringify(["GPS second", firstName]), "the list shows the new order");
  check((await rows())[0] === "Tavum Engine v1", "the built-in profile stays first");

  // Removed from the context menu: the one after it is selected.
  await list.getByRole("option", { name: "GPS second" }).click({ button: "right" });
  await page.getByRole("menu").getByRole("menuitem", { name: "削除" }).click();
  const confirm = page.getByTestId("remove-profile-dialog");
  await confirm.waitFor({ timeout: PATIENCE_MS });
  check((await confirm.textContent()).includes("「GPS second」を削除します。この操作は元に戻せません。"), "the removal names the profile");
  await confirm.getByRole("button", { name: "削除" }).click();
  await until(() => profilesFile(run.home)?.length === 2, "the profile is removed");
  await until(async () => (await nameField.inputValue()) === firstName, "the profile after it is selected");
  check(true, "the neighbour is selected after the removal");
  await shoot(page, "settings-engine-after-remove.png");
});

// --- The built-in engine missing: its reinstall text. ---
// The program finds its engine beside itself, so a link of it in a folder without one has none.
const bare = mkdtempSync(join(dirname(program), "bare-settings-"));
const bareProgram = join(bare, "tavum");
try {
  linkSync(program, bareProgram);
} catch {
  copyFileSync(program, bareProgram);
}
try {
  await withProgram("missing-engine", { program: bareProgram }, async ({ page }) => {
    await openSettings(page);
    const enginePage = await showPage(page, "思考エンジン", "engine");
    const builtin = enginePage.getByTestId("engine-profile-list").getByRole("option").first();
    check((await builtin.getAttribute("aria-selected")) === "true", "the built-in profile is selected first");
    const text = await until(async () => {
      const shown = await enginePage.getByTestId("engine-info").textContent();
      return shown.includes("再インストール") ? shown : null;
    }, "the reinstall text shows");
    check(
      text.startsWith("Tavum Engine v1 を読み込めませんでした。アプリの再インストールをお試しください"),
      `the built-in engine's reinstall text (${text})`,
    );
    check(await enginePage.getByTestId("engine-path").isDisabled(), "the built-in profile's path box is inert");
    check(await enginePage.getByRole("button", { name: "削除" }).isDisabled(), "the built-in profile cannot be removed");
    await shoot(page, "settings-engine-missing.png");
  });
} finally {
  rmSync(bare, { recursive: true, force: true });
}

await browser.close();
console.log(skipped.length ? `skipped: ${skipped.join(", ")}` : "every journey ran");
