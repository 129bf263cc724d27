// The session commands end to end through the browser shell, from a page of its origin that drives
// the backend's WebSocket itself (no screens): a fixture record opened, navigated, commented and
// branched, reviewed with TavumEngine and stopped; a game between two users to a resignation and
// aborted back to record editing; a game against TavumEngine with a take-back. Every call is
// answered exactly once.
//
//   node session_journeys.mjs <tavum program> <ui folder> <fixture records folder>
import { existsSync } from "node:fs";
import { join } from "node:path";
import { check, fail, launchChromium, loadPlaywright, PATIENCE_MS, pastDeadline, startServed } from "./harness.mjs";

const [program, uiFolder, records] = process.argv.slice(2);
if (!program || !uiFolder || !records) fail("usage: session_journeys.mjs <tavum> <ui folder> <records folder>");
const fixture = join(records, "kif_81dojo_2017_timeup.kif");
if (!existsSync(fixture)) {
  if (process.env.CI === "1") fail(`the fixture record ${fixture} is missing`);
  console.log(`skip - the fixture record ${fixture} is missing`);
  process.exit(0);
}

// Board squares as the backend numbers them: file index * 9 + row index.
const square = (name) => ({ Square: { inner: (Number(name[0]) - 1) * 9 + (name.charCodeAt(1) - 97) } });

const { run, url } = await startServed(program);
let browser;
try {
  const playwright = loadPlaywright(uiFolder);
  browser = await launchChromium(playwright);
  const page = await browser.newPage();
  await page.goto(url);
  await page.getByTestId("app-root").waitFor({ timeout: PATIENCE_MS });

  // One socket for the whole journey; every answer is counted by its call's id.
  await page.evaluate(async () => {
    const socket = new WebSocket(`ws://${location.host}/ws`);
    await new Promise((resolve) => socket.addEventListener("open", resolve));
    const answers = new Map();
    const waiting = new Map();
    socket.addEventListener("message", (event) => {
      const message = JSON.parse(event.data);
      if (message.id === undefined) return;
      answers.set(message.id, (answers.get(message.id) ?? 0) + 1);
      waiting.get(message.id)?.(message);
      waiting.delete(message.id);
    });
    let next = 100;
    window.__session = {
      call(cmd, args) {
        const id = next++;
        const answered = new Promise((resolve) => waiting.set(id, resolve));
        socket.send(JSON.stringify({ id, cmd, args }));
        return answered;
      },
      counts: () => [next - 100, [...answers.values()]],
    };
  });
  const call = async (cmd, args = {}) => page.evaluate(({ cmd, args }) => window.__session.call(cmd, args), { cmd, args });
  const ok = async (cmd, args = {}) => {
    const answer = await call(cmd, args);
    if (!answer.resolved) fail(`${cmd} was refused: ${JSON.stringify(answer.value)}`);
    return answer.value;
  };
  const until = async (what, probe) => {
    while (!pastDeadline()) {
      const value = await probe();
      if (value) return value;
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    fail(`${what} never happened`);
  };
  const workspace = async () => {
    const snapshot = await ok("get_session_snapshot");
    return Object.values(snapshot.active)[0].workspace;
  };

  // A record: opened, navigated, commented, branched.
  await ok("open_kifu_file", { path: fixture });
  check((await ok("get_session_type")) === "KifuEdit", "the record opens for editing");
  let shown = await workspace();
  const tree = shown.move_tree;
  const first = tree.nodes[tree.root_id].children[0];
  const second = tree.nodes[first].children[0];
  await ok("navigate", { nodeId: second, animationMode: "Natural" });
  check((await workspace()).move_tree.current_id === second, "navigate reaches the second move");
  await ok("set_comment", { nodeId: second, comment: "ここが大事" });
  check((await workspace()).move_tree.nodes[second].comment === "ここが大事", "the comment is on the node");
  await ok("navigate", { nodeId: tree.root_id, animationMode: "None" });
  await ok("click_square", { square: square("1g") });
  await ok("click_square", { square: square("1f") });
  shown = await workspace();
  check(shown.move_tree.nodes[tree.root_id].children.length === 2, "a move of one's own opens a branch");
  await ok("return_to_mainline");
  check((await workspace()).move_tree.current_id === tree.root_id, "back on the main line at the branch point");

  // A review with the built-in engine, stopped.
  const profiles = await ok("get_engine_profiles_snapshot");
  const builtin = profiles.profiles.find((profile) => profile.path);
  check(builtin !== undefined, "the built-in engine has a path");
  const options = { Threads: { Int: 1 }, USI_Hash: { Int: 16 } };
  await ok("start_review", {
    settings: { engine_profile: builtin.name, engine_path: builtin.path, engine_options: options, think_time_ms: 0, multi_pv: 1 },
  });
  await until("the review's first report", async () => {
    const progress = await ok("get_review_progress_snapshot");
    return progress && JSON.stringify(progress).includes("Thinking");
  });
  check((await ok("is_reviewing")) === true, "the review runs");
  await ok("stop_review");
  check((await ok("is_reviewing")) === false, "the review stops");

  // Two users, to a resignation, then back to record editing.
  await ok("set_game_config", {
    config: {
      players: { black: "Human", white: "Human" }, time_control: null, impasse_rule: "Points24",
      black_engine: null, white_engine: null, starting_position: "Hirate", ponder: false,
    },
  });
  await ok("start_session", { sessionType: "Game" });
  check((await ok("get_session_type")) === "Game", "the game starts");
  await ok("click_square", { square: square("7g") });
  await ok("click_square", { square: square("7f") });
  check((await ok("get_game_state")).moves_played === 1, "Black's move is played");
  await ok("resign", { color: "White" });
  const resigned = await until("the resignation", async () => (await ok("get_game_state")).game_end);
  check(JSON.stringify(resigned) === JSON.stringify({ result: { Win: "Black" }, reason: "Resign" }), "White resigned");
  const ended = await ok("abort_game");
  check(JSON.stringify(ended) === JSON.stringify(resigned), "aborting a finished game answers its end");
  check((await ok("get_session_type")) === "KifuEdit", "back to record editing");

  // Against the built-in engine, with a take-back.
  await ok("set_game_config", {
    config: {
      players: { black: "Human", white: "Engine" },
      time_control: { black_time_ms: 600000, white_time_ms: 600000, increment_ms: null, byoyomi_ms: 1000,
                      black_unlimited: false, white_unlimited: false },
      impasse_rule: "Points24", black_engine: null,
      white_engine: { profile_name: builtin.name, engine_path: builtin.path, engine_options: options },
      starting_position: "Hirate", ponder: false,
    },
  });
  await ok("start_session", { sessionType: "Game" });
  await until("the engine is ready", async () => JSON.stringify((await ok("get_game_state")).state).includes("Playing"));
  await ok("click_square", { square: square("7g") });
  await ok("click_square", { square: square("7f") });
  await until("the engine's reply", async () => {
    const game = await ok("get_game_state");
    return game.moves_played === 2 && JSON.stringify(game.state).includes('"Black"');
  });
  await ok("take_back", { moveCount: 2 });
  check((await ok("get_game_state")).moves_played === 0, "the take-back returns to the start");
  await ok("abort_game");
  check((await ok("get_session_type")) === "KifuEdit", "the aborted game goes back to record editing");

  const [calls, counts] = await page.evaluate(() => window.__session.counts());
  check(counts.length === calls && counts.every((count) => count === 1), `every one of ${calls} calls is answered once`);
} finally {
  await browser?.close();
  run.cleanup();
}
