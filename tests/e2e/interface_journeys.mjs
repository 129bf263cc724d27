// The interface in Chromium against the browser shell, each journey in a fresh data folder:
// "Loading..." until the first snapshot, then the root drawn from the store; the start-up failure
// screen and its reload; reload keys that do nothing; the theme's colours and the Japanese face;
// text from a record shown as text; the start-up toasts of a working folder that is gone and of a
// built-in engine that is missing. Screenshots go to the folder given.
//
//   node interface_journeys.mjs <tavum program> <ui folder> <screenshot folder>
import { linkSync, copyFileSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import {
  PATIENCE_MS,
  boardDrawn,
  callBackend,
  check,
  commentEditor,
  fail,
  launchChromium,
  loadPlaywright,
  recordToasts,
  routeBackend,
  onServedPage,
} from "./harness.mjs";

const [program, uiFolder, shots] = process.argv.slice(2);
if (!program || !uiFolder || !shots) fail("usage: interface_journeys.mjs <tavum> <ui folder> <screenshot folder>");
mkdirSync(shots, { recursive: true });

const playwright = loadPlaywright(uiFolder);
const browser = await launchChromium(playwright);

const withProgram = (journey, options, body) =>
  onServedPage(
    {
      browser,
      program: options.program ?? program,
      shots,
      name: journey,
      prepareHome: options.prepareHome,
      page: { consoleErrors: true, dialogs: true },
    },
    body,
  );

const root = (page) => page.getByTestId("app-root");

// Waits until the record holds `count` toasts and answers them.
async function toastsRecorded(page, count) {
  await page.waitForFunction((n) => window.__toasts.length >= n, count, { timeout: PATIENCE_MS });
  return page.evaluate(() => window.__toasts);
}

// Waits until a toast of this title is in the record and answers its entry.
async function toastRecorded(page, title) {
  await page.waitForFunction((t) => window.__toasts.some((toast) => toast.title === t), title, { timeout: PATIENCE_MS });
  return page.evaluate((t) => window.__toasts.find((toast) => toast.title === t), title);
}

// Holds the backend's answers to `get_snapshot` until `release()`.
async function holdSnapshots(page) {
  let release;
  const released = new Promise((resolve) => (release = resolve));
  await routeBackend(page, { rewrite: { get_snapshot: (answer) => released.then(() => answer) } });
  return () => release();
}

// --- Start-up: "Loading..." first, then the root; the reload keys do nothing. ---
await withProgram("startup", {}, async ({ url, page, problems }) => {
  const release = await holdSnapshots(page);
  await page.goto(url);
  const loading = page.getByTestId("loading");
  await loading.waitFor({ timeout: PATIENCE_MS });
  check((await loading.textContent()) === "Loading...", "the window shows Loading... until the first snapshot");
  await page.screenshot({ path: join(shots, "loading.png") });
  release();
  await root(page).waitFor({ timeout: PATIENCE_MS });
  check((await loading.count()) === 0, "the root replaces Loading...");
  check((await page.getByTestId("titlebar-title").textContent()) === "無題", "the title bar names the record: 無題 without a file");
  check((await page.getByTestId("file-menu").textContent()) === "ファイル", "the title bar has the File menu");
  // The store's session is record editing: its mode button is selected and its panel is shown (the
  // panels follow the window's first frame).
  await root(page).getByTestId("review-panel").waitFor({ timeout: PATIENCE_MS });
  check(
    (await page.getByRole("button", { name: "棋譜編集", exact: true }).getAttribute("data-selected")) === "" &&
      (await root(page).getByTestId("review-panel").count()) === 1,
    "the root shows the session from the store",
  );
  await page.screenshot({ path: join(shots, "root.png") });

  await page.evaluate(() => {
    window.__keptAcrossKeys = true;
    window.__prevented = [];
    window.addEventListener("keydown", (event) => window.__prevented.push([event.key, event.defaultPrevented]));
  });
  for (const keys of ["F5", "Shift+F5", "Control+r", "Control+Shift+R", "Control+p"]) await page.keyboard.press(keys);
  const seen = (await page.evaluate(() => window.__prevented)).filter(([key]) => !["Shift", "Control"].includes(key));
  check(seen.length === 5 && seen.every(([, prevented]) => prevented), `F5, Ctrl+R and Ctrl+P are stopped (${JSON.stringify(seen)})`);
  // Ctrl+S is the save shortcut now; Ctrl+B belongs to nobody.
  await page.keyboard.press("Control+b");
  const [, saveKey] = (await page.evaluate(() => window.__prevented)).at(-1);
  check(saveKey === false, "other shortcuts are left alone");
  check(await page.evaluate(() => window.__keptAcrossKeys === true), "the page was not reloaded");
  check(problems.length === 0, `no console errors (${problems.join(" | ")})`);
});

// --- The theme: the variables on the root, the body's colours, the Japanese face. ---
const variables = {
  "--background": "#ece8df",
  "--foreground": "#2b2723",
  "--popover": "#f6f3ec",
  "--popover-foreground": "#2b2723",
  "--primary": "#35312e",
  "--primary-foreground": "#f3f1ea",
  "--muted": "#e7e2d7",
  "--muted-foreground": "#6f685e",
  "--accent": "#e3dfd6",
  "--accent-opaque": "#dad6cd",
  "--accent-foreground": "#2b2723",
  "--control-bg": "#e8e4db",
  "--control-bg-hover": "#e1ddd3",
  "--surface-hover": "#e3dfd6",
  "--surface-selected": "#dad6cd",
  "--surface-hover-opaque": "#e3dfd6",
  "--surface-selected-opaque": "#dad6cd",
  "--border": "#d2cdc3",
  "--input": "#d2cdc3",
  "--ring": "#a39a8c",
  "--destructive": "oklch(57.7% .245 27.325)",
  "--destructive-foreground": "oklch(98.5% 0 0)",
  "--destructive-soft": "#a5544a",
  "--update-notice": "#9a5b40",
  "--panel-border": "#d2cdc399",
  "--turn-sente": "#2a3760",
  "--turn-gote": "#853e36",
  "--turn-sente-text": "#234588",
  "--turn-gote-text": "#b03535",
  "--byoyomi": "#853e36",
  "--chart-grid": "#beb9af",
  "--toast-success": "#5f7a3f",
  "--toast-info": "#2a3760",
  "--toast-warning": "#b07a2e",
  "--toast-error": "#9c3f36",
  "--radius": "0.625rem",
  "--titlebar-height": "2rem",
};

await withProgram("theme", {}, async ({ url, page }) => {
  await page.goto(url);
  await root(page).waitFor({ timeout: PATIENCE_MS });
  const styles = await page.evaluate((names) => {
    const rootStyle = getComputedStyle(document.documentElement);
    const body = getComputedStyle(document.body);
    // Each variable's colour as the page draws it, through a probe element.
    const probe = document.createElement("div");
    document.body.append(probe);
    const drawn = {};
    for (const name of names) {
      probe.style.color = `var(${name})`;
      drawn[name] = getComputedStyle(probe).color;
    }
    probe.remove();
    return {
      values: Object.fromEntries(names.map((name) => [name, rootStyle.getPropertyValue(name).trim()])),
      drawn,
      body: { background: rootStyle.backgroundColor, color: body.color, font: body.fontFamily, size: rootStyle.fontSize },
      washi: rootStyle.getPropertyValue("--washi-texture").includes("feTurbulence"),
      scheme: rootStyle.colorScheme,
    };
  }, Object.keys(variables));
  const normal = (text) => text.toLowerCase().replace(/(^|[\s(])\./g, "$10.");
  const wrong = Object.entries(variables).filter(([name, value]) => normal(styles.values[name]) !== normal(value));
  check(wrong.length === 0, `the root's variables hold the theme's values (${JSON.stringify(wrong.map(([n]) => [n, styles.values[n]]))})`);
  check(styles.drawn["--background"] === "rgb(236, 232, 223)" && styles.drawn["--panel-border"] === "rgba(210, 205, 195, 0.6)",
    `the variables draw as their colours (${styles.drawn["--background"]}, ${styles.drawn["--panel-border"]})`);
  check(styles.body.background === "rgb(236, 232, 223)" && styles.body.color === "rgb(43, 39, 35)",
    `the page is drawn in --background and --foreground (${styles.body.background}, ${styles.body.color})`);
  check(styles.body.font.startsWith('"Noto Sans JP"') && styles.body.size === "16px", `the page's face and size (${styles.body.font}, ${styles.body.size})`);
  check(styles.washi && styles.scheme === "light", "the washi texture is our own noise, in the light scheme");

  const faces = await page.evaluate(async () => {
    const regular = await document.fonts.load('400 16px "Noto Sans JP"', "盤翠");
    const bold = await document.fonts.load('700 16px "Noto Sans JP"', "盤翠");
    return {
      regular: regular.map((face) => face.status),
      bold: bold.map((face) => face.status),
      check: document.fonts.check('16px "Noto Sans JP"', "盤翠"),
    };
  });
  check(faces.regular.length > 0 && faces.regular.every((s) => s === "loaded") && faces.check,
    `"Noto Sans JP" loads from the installed face (${JSON.stringify(faces)})`);

  // What Chromium really drew the Japanese text with.
  const cdp = await page.context().newCDPSession(page);
  await cdp.send("DOM.enable");
  await cdp.send("CSS.enable");
  const { root: documentNode } = await cdp.send("DOM.getDocument");
  const drawnWith = async (selector) => {
    const { nodeId } = await cdp.send("DOM.querySelector", { nodeId: documentNode.nodeId, selector });
    const { fonts } = await cdp.send("CSS.getPlatformFontsForNode", { nodeId });
    return fonts.map((font) => font.postScriptName || font.familyName);
  };
  // The review panel's empty-table message is regular text; the move list's current row, here the
  // start row "開始局面", is semibold.
  const label = await drawnWith('[data-testid="pv-message"]');
  const name = await drawnWith(".move-row[data-current] .comment-mark-text");
  check(label.length > 0 && label.every((font) => /NotoSansCJKjp-Regular|Noto Sans CJK JP$/.test(font)),
    `Japanese text is drawn with the CJK face (${label})`);
  check(name.length > 0 && name.every((font) => /NotoSansCJKjp-Bold|Noto Sans CJK JP Bold/.test(font)),
    `bold Japanese text takes the Bold face (${name})`);
});

// --- A start-up failure shows the error screen; its button starts again. ---
await withProgram("startup-error", {}, async ({ url, page }) => {
  let failures = 1;
  await routeBackend(page, {
    replace: { get_snapshot: () => (failures-- > 0 ? { resolved: false, value: "the state is not ready" } : undefined) },
  });
  await page.goto(url);
  const screen = page.getByTestId("startup-error");
  await screen.waitFor({ timeout: PATIENCE_MS });
  const text = await screen.textContent();
  check(text.includes("Failed to get initial snapshot: the state is not ready"), `the error screen says what failed (${text})`);
  await page.screenshot({ path: join(shots, "startup-error.png") });
  await screen.getByRole("button", { name: "再読み込み" }).click();
  await root(page).waitFor({ timeout: PATIENCE_MS });
  check(true, "the reload button starts the interface again");
});

// --- The page's side of it, whatever the backend has so far: a snapshot whose comment is markup. ---
const markup = "<img src=x onerror=alert(1)>";
await withProgram("literal-comment-page", {}, async ({ url, page, problems }) => {
  await routeBackend(page, {
    rewrite: {
      get_snapshot: (answer) => {
        Object.values(answer.value.session.active)[0].workspace.current_comment = markup;
        return answer;
      },
    },
  });
  await page.goto(url);
  await root(page).waitFor({ timeout: PATIENCE_MS });
  const shown = await (await commentEditor(page)).inputValue();
  check(shown === markup, `a comment that is markup shows as its text (${shown})`);
  check((await page.locator("img").count()) === 0, "the comment's markup made no element");
  check(problems.length === 0, `no alert and no console error (${problems.join(" | ")})`);
  await page.screenshot({ path: join(shots, "literal-comment-page.png") });
});

// --- Text from a record is shown as text, never as markup. ---
await withProgram("literal-comment", {}, async ({ url, page, problems }) => {
  await page.goto(url);
  await root(page).waitFor({ timeout: PATIENCE_MS });
  const snapshot = await callBackend(page, "get_snapshot");
  const active = snapshot.value.session.active;
  const workspace = Object.values(active)[0].workspace;
  const answer = await callBackend(page, "set_comment", { nodeId: workspace.move_tree.current_id, comment: markup });
  check(answer.resolved, `set_comment is accepted (${JSON.stringify(answer.value)})`);
  const comment = await commentEditor(page);
  await page.waitForFunction((text) => document.querySelector('[data-testid="current-comment"]')?.value === text, markup, {
    timeout: PATIENCE_MS,
  });
  check((await comment.inputValue()) === markup, "the comment editor holds the markup as text");
  check((await page.locator("img").count()) === 0, "the comment's markup made no element");
  check(problems.length === 0, `no alert and no console error (${problems.join(" | ")})`);
  await boardDrawn(page);
  await page.screenshot({ path: join(shots, "literal-comment.png") });
});

// --- The page's side of the start-up toasts, whatever the backend has so far: the answers say that
// the working folder failed and the first profile failed before start-up; both toasts show after
// mount, in the order raised (the profile's while the snapshot is read, the folder's when its answer
// comes), each for its 2,500 ms. ---
await withProgram("startup-toasts", {}, async ({ url, page }) => {
  await routeBackend(page, {
    replace: {
      restore_explorer_working_folder: () => ({ resolved: true, value: { restored: false, failed_path: "/records/消えた" } }),
    },
    rewrite: {
      get_snapshot: (answer) => {
        const profiles = answer.value.engine_profiles.profiles;
        if (profiles[0]) profiles[0] = { ...profiles[0], info: "FailedToFetch" };
        return answer;
      },
    },
  });
  await recordToasts(page);
  await page.goto(url);
  await root(page).waitFor({ timeout: PATIENCE_MS });
  const recorded = await toastsRecorded(page, 2);
  const shown = recorded.map((toast) => [toast.kind, toast.text]);
  check(
    JSON.stringify(shown) ===
      JSON.stringify([
        ["error", "エンジンプロファイル「Tavum Engine v1」の読み込みに失敗しました"],
        ["warning", "作業フォルダを開けませんでした: /records/消えた"],
      ]),
    `the start-up toasts show after mount, in order (${JSON.stringify(shown)})`,
  );
  const look = recorded[1];
  check(look.background === "rgb(246, 243, 236)" && look.radius === "10px" && look.icon === "rgb(176, 122, 46)",
    `a toast takes the popover colours, the radius and its kind's colour (${JSON.stringify(look)})`);
  check(look.right === 16 && look.bottom < 120, `toasts stand at the bottom right (${look.right}, ${look.bottom})`);
  const toasts = page.getByTestId("toast");
  if ((await toasts.count()) === 2) await page.screenshot({ path: join(shots, "startup-toasts.png") });
  await toasts.first().waitFor({ state: "detached", timeout: PATIENCE_MS });
  check((await toasts.count()) === 0, "the toasts leave after their time");
});

// --- A stored working folder that is gone: one warning toast after mount. ---
const goneFolder = "/nonexistent/tavum-records";
await withProgram(
  "working-folder",
  {
    prepareHome: (home) => {
      mkdirSync(join(home, "Tavum"), { recursive: true });
      writeFileSync(
        join(home, "Tavum", "explorer.json"),
        JSON.stringify({ _version: 0, state: { working_folder: goneFolder, display_mode: "All", sort_type: "NameAsc" } }),
      );
    },
  },
  async ({ url, page }) => {
    await recordToasts(page);
    await page.goto(url);
    await root(page).waitFor({ timeout: PATIENCE_MS });
    const expected = `作業フォルダを開けませんでした: ${goneFolder}`;
    const shown = await toastRecorded(page, expected);
    check(shown.kind === "warning", `the toast "${expected}" shows as a warning (${JSON.stringify(shown)})`);
    const toast = page.getByTestId("toast").filter({ hasText: expected });
    if (await toast.isVisible()) await page.screenshot({ path: join(shots, "working-folder-toast.png") });
  },
);

// --- The built-in engine removed: its profile's toast shows once. ---
// The program finds its engine beside itself, so a link of it in a folder without one has none.
const bare = mkdtempSync(join(dirname(program), "bare-"));
const bareProgram = join(bare, "tavum");
try {
  linkSync(program, bareProgram);
} catch {
  copyFileSync(program, bareProgram);
}
try {
  await withProgram("missing-engine", { program: bareProgram }, async ({ url, page }) => {
    await recordToasts(page);
    await page.goto(url);
    await root(page).waitFor({ timeout: PATIENCE_MS });
    const expected = "エンジンプロファイル「Tavum Engine v1」の読み込みに失敗しました";
    const { value } = await callBackend(page, "get_engine_profiles_snapshot");
    const builtin = value.profiles.find((profile) => profile.builtin);
    check(builtin !== undefined, "the built-in profile is listed");
    await callBackend(page, "check_engine_profile_info", { id: builtin.id });
    // The page's own check at start-up may show the toast, and a loaded machine may let it go,
    // before this line runs: wait for it in the record of every toast shown, not on the screen.
    const shown = await toastRecorded(page, expected);
    check(shown.kind === "error", `the toast "${expected}" shows as an error`);
    const toast = page.getByTestId("toast").filter({ hasText: expected });
    if (await toast.isVisible()) await page.screenshot({ path: join(shots, "missing-engine-toast.png") });
    // Once it has left (2.5 s), every later profile update has had its chance to repeat it.
    await toast.waitFor({ state: "detached", timeout: PATIENCE_MS });
    await callBackend(page, "check_engine_profile_info", { id: builtin.id });
    await page.getByTestId("toast").first().waitFor({ state: "detached", timeout: PATIENCE_MS }).catch(() => undefined);
    const titles = await page.evaluate(() => window.__toasts.map((t) => t.title));
    check(titles.filter((title) => title === expected).length === 1, `the toast showed once (${JSON.stringify(titles)})`);
  });
} finally {
  rmSync(bare, { recursive: true, force: true });
}

await browser.close();
console.log("every journey ran");
