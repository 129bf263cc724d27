// The program's desktop window end to end (run under xvfb-run, with a session bus or, given
// "--no-session-bus", with none and a runtime folder of its own): the window's interface boots and
// reads the snapshot through the message handler and draws the board, the title bar's maximise
// button maximises the window and restores it (under a window manager, Openbox, since maximising
// is the window manager's to do), the first window fills four fifths of the screen and carries the
// program's icon, a double click on the title bar maximises and restores, the window's corner
// resizes it, a second launch hands over to the first and ends, and SIGTERM
// ends the program with the shutdown lines.
//
//   node desktop_window.mjs <tavum program> [--no-session-bus]
import { spawn, spawnSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { check, fail, PATIENCE_MS, startProgram, until } from "./harness.mjs";

const [program, mode] = process.argv.slice(2);
if (!program) fail("usage: desktop_window.mjs <tavum> [--no-session-bus]");
if (!process.env.DISPLAY) fail("no DISPLAY: run under xvfb-run");

const withoutBus = mode === "--no-session-bus";
const runtimeFolder = withoutBus ? mkdtempSync(join(tmpdir(), "tavum-runtime-")) : null;
// A bus address that leads nowhere: GLib neither finds a bus nor starts one.
const busEnv = withoutBus
  ? { DBUS_SESSION_BUS_ADDRESS: "unix:path=/nonexistent/tavum-bus", XDG_RUNTIME_DIR: runtimeFolder, NO_AT_BRIDGE: "1" }
  : {};

// The X tools the maximise check drives the window with; without them it is skipped (CI has them).
const hasTool = (name) => spawnSync("sh", ["-c", `command -v ${name}`]).status === 0;
const xTools = ["openbox", "xdotool", "xprop"].every(hasTool);
if (!xTools && process.env.CI) fail("the maximise check needs openbox, xdotool and xprop (./dev setup installs them)");
const x = (...args) => spawnSync(args[0], args.slice(1), { encoding: "utf8" }).stdout ?? "";
let windowManager = null;
if (xTools) {
  // Once, on a loaded machine, Openbox never took the screen, and its output had gone nowhere: a window
  // manager that ends before taking it is started again (twice at most), and what it said is printed
  // when the wait fails.
  let said = "";
  let starts = 0;
  const startWindowManager = () => {
    starts += 1;
    const child = spawn("openbox", ["--sm-disable"], { stdio: ["ignore", "ignore", "pipe"] });
    windowManager = child;
    child.stderr.on("data", (chunk) => (said += chunk));
    child.on("exit", (code, signal) => {
      said += `[openbox ended: ${signal ?? code}]\n`;
      if (windowManager === child) windowManager = null;
    });
  };
  startWindowManager();
  await until(() => {
    if (x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK").includes("window id")) return true;
    if (windowManager === null) {
      if (starts >= 3) fail(`the window manager ended ${starts} times`);
      startWindowManager();
    }
    return false;
  }, "the window manager").catch((error) => {
    console.error(`openbox said: ${said || "nothing"}`);
    throw error;
  });
}

// The window's state as the window manager keeps it, and its size.
const maximised = (id) => /_NET_WM_STATE_MAXIMIZED_VERT/.test(x("xprop", "-id", id, "_NET_WM_STATE")) &&
  /_NET_WM_STATE_MAXIMIZED_HORZ/.test(x("xprop", "-id", id, "_NET_WM_STATE"));
const geometryOf = (id) => {
  const text = x("xdotool", "getwindowgeometry", "--shell", id);
  const field = (name) => Number(text.match(new RegExp(`${name}=(\\d+)`))?.[1] ?? 0);
  return { width: field("WIDTH"), height: field("HEIGHT") };
};
const widthOf = (id) => geometryOf(id).width;
// A press on the title bar's maximise button: the second of the three 48 px buttons at the right.
const pressMaximise = (id) => x("xdotool", "mousemove", "--window", id, String(widthOf(id) - 72), "16", "click", "1");

const loaded = /\[console\] \[EventService\] Initialized successfully/g;
const first = startProgram(program, ["--verbose"], busEnv);
try {
  await first.waitFor(loaded, "the page's snapshot line");
  await first.waitFor(/\[BoardView\] Board drawn with 40 pieces/, "the board drawn in the window");
  check(!first.output().includes("Tavum is serving at"), "with a display the window opens, not the browser shell");

  if (xTools) {
    const id = x("xdotool", "search", "--sync", "--onlyvisible", "--name", "^盤翠$").trim().split("\n")[0];
    check(id !== "", "the window is found by its title 盤翠");
    const before = widthOf(id);
    check(!maximised(id), `the window opens unmaximised (${before} px wide)`);
    pressMaximise(id);
    await until(() => maximised(id) && widthOf(id) === 1920, "the maximised window, as wide as the screen");
    check(true, "the maximise button maximises the window");
    pressMaximise(id);
    await until(() => !maximised(id) && widthOf(id) === before, `the restored window, ${before} px wide again`);
    check(true, "the same button restores the window");

    // The first start, with no size stored, fills four fifths of the screen's work area (Openbox
    // leaves the whole 1920 × 1080 screen).
    const first = geometryOf(id);
    check(first.width === 1536 && first.height === 864, `the first window is four fifths of the screen (${first.width}x${first.height})`);
    check(/Icon \(32 x 32\)/.test(x("xprop", "-id", id, "_NET_WM_ICON")), "the window carries the program's 32 × 32 icon");

    // A double click on the title bar's free space maximises, and another restores.
    const doubleClickTitle = () => x("xdotool", "mousemove", "--window", id, String(Math.round(widthOf(id) / 2) + 120), "16", "click", "--repeat", "2", "--delay", "60", "1");
    doubleClickTitle();
    await until(() => maximised(id) && widthOf(id) === 1920, "the window maximised by a double click on its title bar");
    check(true, "a double click on the title bar maximises");
    doubleClickTitle();
    await until(() => !maximised(id) && widthOf(id) === before, "the window restored by a second double click");
    check(true, "a second double click restores");

    // The bottom-right corner resizes the window: pressed, dragged and let go.
    const start = geometryOf(id);
    x("xdotool", "mousemove", "--window", id, String(start.width - 2), String(start.height - 2), "mousedown", "1");
    for (let step = 1; step <= 5; step += 1) {
      x("xdotool", "mousemove", "--window", id, String(start.width - 2 + step * 20), String(start.height - 2 + step * 12));
    }
    x("xdotool", "mouseup", "1");
    await until(() => {
      const now = geometryOf(id);
      return now.width > start.width + 20 && now.height > start.height + 10;
    }, `the window larger after its corner was dragged (from ${start.width}x${start.height})`);
    const resized = geometryOf(id);
    check(true, `the corner resizes the window (${start.width}x${start.height} → ${resized.width}x${resized.height})`);
  } else {
    console.log("skip - the maximise button: openbox, xdotool or xprop is missing");
  }

  const second = spawnSync(program, ["--verbose"], {
    env: { ...process.env, XDG_DATA_HOME: first.home, HOME: first.home, ...busEnv },
    timeout: PATIENCE_MS,
    encoding: "utf8",
  });
  check(second.status === 0, `a second launch ends at once with status 0 (${second.status})`);
  check(!(second.stdout ?? "").includes("Initialized successfully"), "the second launch opens no window of its own");
  check(first.child.exitCode === null, "the first instance keeps running");
  check((first.output().match(loaded) ?? []).length === 1, "the first instance still shows one page");
  check(!first.output().includes("single instance without a session bus is off"), "the first instance listens");

  first.child.kill("SIGTERM");
  const { code } = await first.exited;
  check(code === 0, `the program ends with status 0 (${code}); its output:\n${first.output()}`);
  check(first.output().includes("RunEvent::Exit: shutting down active session"), "exit logs the shutdown");
  check(first.output().includes("RunEvent::Exit: session shut down"), "exit logs the session shut down");
} finally {
  first.cleanup();
  windowManager?.kill();
  if (runtimeFolder) rmSync(runtimeFolder, { recursive: true, force: true });
}
