// The desktop window (WebKitGTK) on a 100,000-ply record, run by hand under xvfb-run: the record
// pasted (Ctrl+V with its KIF text on the clipboard), then 20 steps by key. Sampled every 200 ms: the
// resident memory of the program and of its web process (the page), their peaks while the record
// opens and while it steps, and how long the web process stays busy after the paste (opening and
// drawing it). Five runs unless asked, median [min–max].
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" node bench/interface/desktop_memory.mjs <tavum program> [runs]
import { spawn, spawnSync } from "node:child_process";
import { readdirSync, readFileSync } from "node:fs";
import { startProgram } from "../../tests/e2e/harness.mjs";
import { shuffleKif } from "../../tests/e2e/long_record_text.mjs";

const [program, runsText] = process.argv.slice(2);
if (!program || !process.env.DISPLAY) throw new Error("usage: xvfb-run … desktop_memory.mjs <tavum> [runs]");
const runs = Number(runsText ?? 5);
const x = (...args) => spawnSync(args[0], args.slice(1), { encoding: "utf8" }).stdout ?? "";
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const PAGE_SIZE = 4096;

// The process and every process below it, with its name, resident bytes and CPU ticks so far.
function processesUnder(root) {
  const all = [];
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      all.push({
        pid: Number(name),
        parent: Number(fields[1]),
        name: stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")")),
        ticks: Number(fields[11]) + Number(fields[12]),
        bytes: Number(fields[21]) * PAGE_SIZE,
      });
    } catch {
      // Gone meanwhile.
    }
  }
  const under = new Set([root]);
  for (let grew = true; grew; ) {
    grew = false;
    for (const entry of all) if (!under.has(entry.pid) && under.has(entry.parent)) under.add(entry.pid), (grew = true);
  }
  return all.filter((entry) => under.has(entry.pid));
}

const web = (list) => list.filter((entry) => entry.name.startsWith("WebKitWebProces"));
const total = (list) => list.reduce((sum, entry) => sum + entry.bytes, 0);
const ticks = (list) => list.reduce((sum, entry) => sum + entry.ticks, 0);

// Samples until the page has been idle (under a tick per sample) for two seconds: the peaks, and
// when it last worked.
async function sampleUntilIdle(root, started) {
  let peakWeb = 0;
  let peakAll = 0;
  const peakOf = new Map();
  let lastBusy = Date.now();
  let before = ticks(web(processesUnder(root)));
  while (Date.now() - lastBusy < 2000) {
    await sleep(200);
    const now = processesUnder(root);
    peakWeb = Math.max(peakWeb, total(web(now)));
    peakAll = Math.max(peakAll, total(now));
    for (const entry of now) peakOf.set(entry.name, Math.max(peakOf.get(entry.name) ?? 0, entry.bytes));
    const spent = ticks(web(now));
    if (spent - before > 1) lastBusy = Date.now();
    before = spent;
  }
  return { peakWeb, peakAll, peakOf, busyMs: lastBusy - started };
}

const at = (values, p) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor((p / 100) * values.length))];
const spread = (values, unit, scale = 1) => {
  const s = [...values].sort((a, b) => a - b).map((v) => v / scale);
  return `${at(s, 50).toFixed(s[0] < 10 ? 2 : 0)}${unit} [${s[0].toFixed(s[0] < 10 ? 2 : 0)}–${s[s.length - 1].toFixed(s[0] < 10 ? 2 : 0)}]`;
};

const record = shuffleKif(100_000);
const figures = { openWeb: [], openAll: [], openBusy: [], stepWeb: [], stepAll: [] };
for (let run = 0; run < runs; run++) {
  const started = startProgram(program, ["--verbose"]);
  const clipboard = spawn("xclip", ["-selection", "clipboard", "-i", "-quiet"], { stdio: ["pipe", "ignore", "ignore"] });
  try {
    await started.waitFor(/\[BoardView\] Board drawn with 40 pieces/, "the board drawn in the window");
    clipboard.stdin.end(record);
    const id = x("xdotool", "search", "--sync", "--onlyvisible", "--name", "^盤翠$").trim().split("\n")[0];
    const { width, height } = Object.fromEntries(
      x("xdotool", "getwindowgeometry", "--shell", id)
        .split("\n")
        .map((line) => line.split("="))
        .filter(([key]) => key === "WIDTH" || key === "HEIGHT")
        .map(([key, value]) => [key.toLowerCase(), Number(value)]),
    );
    // A click on the board gives the page the keys without a text field taking them.
    x("xdotool", "mousemove", "--window", id, String(Math.round(width * 0.35)), String(Math.round(height * 0.5)), "click", "1");
    await sleep(500);
    const pasted = Date.now();
    x("xdotool", "key", "--clearmodifiers", "ctrl+v");
    const opened = await sampleUntilIdle(started.child.pid, pasted);
    figures.openWeb.push(opened.peakWeb);
    figures.openAll.push(opened.peakAll);
    figures.openBusy.push(opened.busyMs);
    const stepping = Date.now();
    for (let i = 0; i < 20; i++) {
      x("xdotool", "key", "Right");
      await sleep(100);
    }
    const stepped = await sampleUntilIdle(started.child.pid, stepping);
    figures.stepWeb.push(stepped.peakWeb);
    figures.stepAll.push(stepped.peakAll);
    const each = [...stepped.peakOf].map(([name, bytes]) => `${name} ${(bytes / 1e9).toFixed(2)}`).join(", ");
    console.log(`run ${run + 1}: web process ${(opened.peakWeb / 1e9).toFixed(2)} GB opening, ${(stepped.peakWeb / 1e9).toFixed(2)} GB stepping (each stepping, GB: ${each}); busy ${opened.busyMs} ms after the paste`);
  } finally {
    clipboard.kill();
    started.cleanup();
  }
}
console.log(`${runs} runs, median [min–max]:`);
console.log(`web process peak: opening ${spread(figures.openWeb, " GB", 1e9)}, stepping ${spread(figures.stepWeb, " GB", 1e9)}`);
console.log(`program with its processes, peak: opening ${spread(figures.openAll, " GB", 1e9)}, stepping ${spread(figures.stepAll, " GB", 1e9)}`);
console.log(`the page busy after the paste for ${spread(figures.openBusy, " ms")}`);
