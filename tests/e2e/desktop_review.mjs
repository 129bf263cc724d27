// A short review in the program's desktop window (run by with_own_screen.sh, whose Xvfb keeps its
// screen in a file that is read back as the window's picture): TavumEngine, set to one thread and a small hash through the
// browser shell on the same data folder, reviews the start position after a press on "検討"; the
// window is saved as a picture while it thinks, and "停止" stops it. The button is found where the
// same interface at the window's size puts it in Chromium.
//
//   with_own_screen.sh xvfb-run dbus-run-session node desktop_review.mjs <tavum program> <ui folder> <screenshot folder>
import { execFileSync, spawnSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { callBackend, check, fail, launchChromium, loadPlaywright, PATIENCE_MS, startProgram, startServed, until } from "./harness.mjs";

const [program, uiFolder, shots, framebuffers] = process.argv.slice(2);
if (!program || !uiFolder || !shots || !framebuffers) {
  fail("usage: desktop_review.mjs <tavum> <ui folder> <screenshot folder> <framebuffer folder>");
}
if (!process.env.DISPLAY) fail("no DISPLAY: run under xvfb-run");
const hasTool = (name) => spawnSync("sh", ["-c", `command -v ${name}`]).status === 0;
const tools = ["xdotool", "xwdtopnm", "pnmcut", "pnmtopng"];
if (!tools.every(hasTool)) {
  if (process.env.CI) fail(`the desktop review needs ${tools.join(", ")} (./dev setup installs them)`);
  console.log(`skip - the desktop review: one of ${tools.join(", ")} is missing`);
  process.exit(0);
}
mkdirSync(shots, { recursive: true });
const framebuffer = join(framebuffers, "Xvfb_screen0");
if (!existsSync(framebuffer)) fail(`no screen file ${framebuffer}: run the test through with_own_screen.sh`);
const x = (...args) => spawnSync(args[0], args.slice(1), { encoding: "utf8" }).stdout ?? "";

const home = mkdtempSync(join(tmpdir(), "tavum-desktop-review-"));
const inHome = { XDG_DATA_HOME: home, HOME: home };
const playwright = loadPlaywright(uiFolder);
const browser = await launchChromium(playwright);
let desktop = null;
try {
  // The built-in engine's options, stored in the data folder the window will use.
  {
    const { run, url } = await startServed(program, inHome);
    const page = await browser.newPage();
    await page.goto(url);
    await page.getByTestId("review-panel").waitFor({ timeout: PATIENCE_MS });
    const profiles = (await callBackend(page, "get_engine_profiles_snapshot")).value.profiles;
    const builtin = profiles.find((profile) => profile.builtin);
    check(builtin !== undefined, "the built-in engine is a profile");
    const set = await callBackend(page, "update_engine_profile_option_values", {
      id: builtin.id,
      optionValues: { Threads: { Int: 1 }, USI_Hash: { Int: 16 } },
    });
    check(set.resolved, `the engine's options are stored (${JSON.stringify(set.value)})`);
    await page.close();
    run.child.kill("SIGTERM");
    check((await run.exited).code === 0, "the browser shell ends");
    run.cleanup();
    const stored = JSON.parse(readFileSync(join(home, "Tavum", "engine_profiles.json"), "utf8")).profiles?.profiles ?? [];
    const options = stored.find((profile) => profile.id === builtin.id)?.option_values;
    check(options?.Threads?.Int === 1 && options?.USI_Hash?.Int === 16, `the window will start the engine with one thread (${JSON.stringify(options)})`);
  }

  desktop = startProgram(program, ["--verbose"], inHome);
  await desktop.waitFor(/\[BoardView\] Board drawn with 40 pieces/, "the board drawn in the window");
  const id = x("xdotool", "search", "--sync", "--onlyvisible", "--name", "^盤翠$").trim().split("\n")[0];
  check(id !== "", "the window is found by its title 盤翠");
  const geometry = Object.fromEntries(
    x("xdotool", "getwindowgeometry", "--shell", id)
      .trim()
      .split("\n")
      .map((line) => line.split("=")),
  );
  const [left, top, width, height] = ["X", "Y", "WIDTH", "HEIGHT"].map((key) => Number(geometry[key]));

  // Where the review button is at this size: the same page in Chromium, on a data folder of its own.
  const { run: measuring, url } = await startServed(program);
  const page = await browser.newPage({ viewport: { width, height } });
  await page.goto(url);
  const box = await page.getByTestId("review-panel").getByRole("button", { name: "検討", exact: true }).boundingBox();
  // The first row's place under the table's header, where the rank and the move will be.
  const head = await page.getByTestId("pv-table").locator("thead").boundingBox();
  const firstRow = { x: head.x, y: head.y + head.height, width: 200, height: 24 };
  await page.close();
  measuring.cleanup();
  check(box !== null, "the review button has its place");
  const press = () => x("xdotool", "mousemove", "--window", id, String(Math.round(box.x + box.width / 2)), String(Math.round(box.y + box.height / 2)), "click", "1");

  // The button is live once the engine's information is in (a press before that does nothing): the
  // page tells when it has drawn it live, and one press then starts the review.
  await desktop.waitFor(/\[ReviewToolbar\] Review button available/, "the review button live");
  press();
  await desktop.waitFor(/KifuEditSession::start_review: starting review/, "the review's start from the press on 検討");
  await desktop.waitFor(/Review task started/, "the review task");
  await desktop.waitFor(/search: start/, "the engine searching");
  // The window as the screen shows it: Xvfb's screen file cut to the window, as binary PPM.
  const capture = () => {
    const whole = execFileSync("xwdtopnm", [framebuffer], { stdio: ["ignore", "pipe", "ignore"], maxBuffer: 64 << 20 });
    return execFileSync("pnmcut", ["-left", String(left), "-top", String(top), "-width", String(width), "-height", String(height)], {
      input: whole,
      maxBuffer: 64 << 20,
    });
  };
  // Dark pixels (text) in a rectangle of a P6 picture of the window's width.
  const darkPixels = (ppm, area) => {
    const header = ppm.toString("latin1", 0, 64).match(/^P6\s+(\d+)\s+(\d+)\s+(\d+)\s/);
    const start = header[0].length;
    let dark = 0;
    for (let y = Math.round(area.y); y < area.y + area.height; y++) {
      for (let x = Math.round(area.x); x < area.x + area.width; x++) {
        const at = start + (y * Number(header[1]) + x) * 3;
        if (ppm[at] + ppm[at + 1] + ppm[at + 2] < 3 * 110) dark++;
      }
    }
    return dark;
  };
  let shown = capture();
  await until(() => darkPixels((shown = capture()), firstRow) > 20, "the first candidate row drawn in the window");
  const picture = join(shots, "desktop-review.png");
  writeFileSync(picture, execFileSync("pnmtopng", [], { input: shown, maxBuffer: 64 << 20 }));
  check(true, `the window shows the candidate lines while it reviews (${picture})`);

  press();
  await desktop.waitFor(/KifuEditSession::stop_review/, "the stop from the press on 停止");
  await desktop.waitFor(/Review task ended/, "the review task's end");
  desktop.child.kill("SIGTERM");
  const { code } = await desktop.exited;
  check(code === 0, `the program ends with status 0 (${code})`);
} finally {
  await browser.close();
  desktop?.cleanup();
  rmSync(home, { recursive: true, force: true });
}
