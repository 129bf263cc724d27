import { describe, expect, it, vi } from "vitest";
import type { AnalysisPhase, EngineProfileEntry, SessionSettings } from "../../generated/commands";
import { profile } from "../../store/testSnapshots";
import {
  analysisMoveRange,
  analysisPhaseText,
  analysisSettingsFor,
  analysisSummary,
  createAnalysisEndWatcher,
  editEnd,
  editStart,
  initialMultiPv,
  initialThinkSeconds,
  progressCount,
  progressPercent,
  rangeFieldsOnOpen,
  sessionSettingsWith,
  type MoveRange,
  type RangeFields,
  type StartChoice,
} from "./analysisLogic";

// Move-list rows from their SFEN move numbers; "end" marks a game-end row.
const rows = (...plies: (number | "end")[]) =>
  plies.map((ply, index) => (ply === "end" ? { ply: index + 1, is_game_end: true } : { ply, is_game_end: false }));
const even = (moves: number) => rows(...Array.from({ length: moves + 1 }, (_, i) => i + 1));

describe("the analysis range", () => {
  it.each([
    ["no record", null, { minimum: 0, maximum: 0 }],
    ["a record without moves", even(0), { minimum: 0, maximum: 0 }],
    ["an even game of 20 moves", even(20), { minimum: 0, maximum: 20 }],
    ["a game end: the move before it is the last", rows(1, 2, 3, 4, "end"), { minimum: 0, maximum: 3 }],
    ["a game end straight after the start position", rows(1, "end"), { minimum: 0, maximum: 0 }],
    ["a record that starts at move 37", rows(37, 38, 39, 40), { minimum: 36, maximum: 39 }],
    ["a record that starts at move 37 without moves", rows(37), { minimum: 36, maximum: 36 }],
    ["a move number 0 counts as the start position", rows(0, 1, 2), { minimum: 0, maximum: 1 }],
  ])("%s", (_name, items, range) => {
    expect(analysisMoveRange(items)).toEqual(range);
  });
});

describe("the range fields", () => {
  const twenty: MoveRange = { minimum: 0, maximum: 20 };
  const late: MoveRange = { minimum: 36, maximum: 39 };
  const one: MoveRange = { minimum: 0, maximum: 0 };
  const fields = (start: number, end: string): RangeFields => ({ start, end });

  it.each([
    ["a record with moves shows its whole range", twenty, fields(5, "7"), fields(0, "20")],
    ["a record that starts at move 37", late, fields(0, ""), fields(36, "39")],
    ["the first opening of a record without moves", one, fields(0, ""), fields(0, "")],
    // The previous record's range must not survive into a record without moves.
    ["a record without moves after a longer one", one, fields(12, "18"), fields(0, "0")],
    ["a one-position record at move 37 after an even game", { minimum: 36, maximum: 36 }, fields(3, ""), fields(36, "")],
  ])("on opening: %s", (_name, range, before, after) => {
    expect(rangeFieldsOnOpen(range, before)).toEqual(after);
  });

  it.each([
    ["a start inside the range", "5", fields(0, "20"), fields(5, "20")],
    ["a start above the end pushes the end up", "12", fields(0, "10"), fields(12, "12")],
    ["a start above the maximum", "99", fields(0, ""), fields(20, "")],
    ["an unreadable start is 0", "x", fields(4, "10"), fields(0, "10")],
    ["an empty end is not pushed", "15", fields(0, ""), fields(15, "")],
  ])("typing the start: %s", (_name, text, before, after) => {
    expect(editStart(text, twenty, before)).toEqual(after);
  });

  it.each([
    ["an end inside the range", "8", fields(2, "20"), fields(2, "8")],
    ["an end below the start pulls the start down", "3", fields(6, "20"), fields(3, "3")],
    ["an end above the maximum", "50", fields(0, "10"), fields(0, "20")],
    ["an emptied end means to the last move", "", fields(2, "10"), fields(2, "")],
    ["unreadable input is ignored", "abc", fields(2, "10"), fields(2, "10")],
  ])("typing the end: %s", (_name, text, before, after) => {
    expect(editEnd(text, twenty, before)).toEqual(after);
  });

  it("keeps a record that starts at move 37 inside its own numbers", () => {
    expect(editStart("0", late, fields(36, "39"))).toEqual(fields(36, "39"));
    expect(editEnd("37", late, fields(38, "39"))).toEqual(fields(37, "37"));
  });
});

describe("the dialog's first values", () => {
  it.each([
    [undefined, 3],
    [1000, 1],
    [3000, 3],
    [60_000, 60],
    [7000, 3], // not an option
    [2600, 3], // rounds to 3
    [0, 3],
  ])("a saved think time of %s ms opens at %s seconds", (saved, seconds) => {
    expect(initialThinkSeconds(saved)).toBe(seconds);
  });

  it.each([
    [undefined, 1],
    [4, 4],
    [0, 1],
    [11, 1],
  ])("a saved candidate count of %s opens at %s", (saved, count) => {
    expect(initialMultiPv(saved)).toBe(count);
  });
});

describe("the start validation", () => {
  const tavum = { ...profile("p1", "Tavum", "NotFetched" as never, "/engines/tavum"), option_values: { Threads: { Int: 1 } } } as EngineProfileEntry;
  const pathless = profile("p2", "NoPath", "NotFetched" as never, null);
  const profiles = { Tavum: tavum, NoPath: pathless };
  const choice = (over: Partial<StartChoice> = {}): StartChoice => ({
    selectedProfile: "Tavum",
    profiles,
    thinkSeconds: 3,
    multiPv: 1,
    fields: { start: 0, end: "" },
    range: { minimum: 0, maximum: 20 },
    ...over,
  });

  it.each([
    ["no profile chosen", choice({ selectedProfile: null }), "engineNotSelected"],
    ["a profile that is gone", choice({ selectedProfile: "Removed" }), "engineProfileNotFound"],
    ["a profile without a path", choice({ selectedProfile: "NoPath" }), "enginePathNotSet"],
    ["a start beyond the typed end", choice({ fields: { start: 8, end: "5" } }), "emptyRange"],
    ["a start beyond the last move", choice({ fields: { start: 21, end: "" } }), "emptyRange"],
    // The profile comes first: an empty range of a missing profile is told as the missing profile.
    ["both a missing profile and an empty range", choice({ selectedProfile: null, fields: { start: 9, end: "1" } }), "engineNotSelected"],
  ])("refuses %s", (_name, given, problem) => {
    expect(analysisSettingsFor(given)).toEqual({ problem });
  });

  it.each([
    ["an empty end sends null", { start: 0, end: "" }, 0, null],
    ["a typed end is sent", { start: 3, end: "6" }, 3, 6],
    ["one position", { start: 36, end: "36" }, 36, 36],
  ])("%s", (_name, fields, start, end) => {
    expect(analysisSettingsFor(choice({ fields, thinkSeconds: 5, multiPv: 2, range: { minimum: 0, maximum: 40 } }))).toEqual({
      settings: {
        engine_profile: "Tavum",
        engine_path: "/engines/tavum",
        engine_options: { Threads: { Int: 1 } },
        think_time_ms: 5000,
        start_ply: start,
        end_ply: end,
        multi_pv: 2,
      },
    });
  });

  it("keeps the other sessions' settings and fills a missing game config", () => {
    const analysis = { engine_profile: "Tavum" } as never;
    const game = { ponder: true } as never;
    expect(sessionSettingsWith({ kifu_edit: {}, start_position_edit: {}, game, analysis: {} as never }, analysis)).toEqual({
      kifu_edit: {},
      start_position_edit: {},
      game,
      analysis,
    });
    expect(sessionSettingsWith(null, analysis)).toEqual<SessionSettings>({
      kifu_edit: {},
      start_position_edit: {},
      game: {
        players: { black: "Human", white: "Human" },
        time_control: null,
        impasse_rule: "Points24",
        black_engine: null,
        white_engine: null,
        starting_position: "Hirate",
        ponder: false,
      },
      analysis,
    });
  });
});

describe("the progress panel's texts", () => {
  const running = { Running: { total: 4, current_index: 1, current_node_id: "n", current_info: null } } as AnalysisPhase;
  it.each([
    ["no phase", null, "準備中..."],
    ["Preparing", "Preparing", "エンジン起動中..."],
    ["Running", running, "解析中"],
    ["Stopping", "Stopping", "終了中..."],
    ["Completed", "Completed", "完了"],
    ["Error", { Error: "engine exited" }, "エラー: engine exited"],
    ["an unknown phase", "Paused", "解析中..."],
  ])("the phase text of %s", (_name, phase, text) => {
    expect(analysisPhaseText(phase as AnalysisPhase | null)).toBe(text);
  });

  const settings = { engine_profile: "Tavum", think_time_ms: 3000, multi_pv: 1, start_ply: 0, end_ply: null };
  it.each([
    ["to the last move", settings, "Tavum | 3秒/手 | 候補1手 | 0〜最後手"],
    ["a chosen range", { ...settings, start_ply: 3, end_ply: 6, multi_pv: 4 }, "Tavum | 3秒/手 | 候補4手 | 3〜6手"],
    ["a minute per move", { ...settings, think_time_ms: 60_000 }, "Tavum | 60秒/手 | 候補1手 | 0〜最後手"],
    ["a record that starts at move 37", { ...settings, start_ply: 36, end_ply: 39 }, "Tavum | 3秒/手 | 候補1手 | 36〜39手"],
  ])("the summary %s", (_name, given, text) => {
    expect(analysisSummary(given)).toBe(text);
  });

  it.each([
    [0, 0, "", 0],
    [0, 4, "0/4", 0],
    [1, 4, "1/4", 25],
    [4, 4, "4/4", 100],
  ])("%s of %s positions", (completed, total, count, percent) => {
    expect(progressCount(completed, total)).toBe(count);
    expect(progressPercent(completed, total)).toBe(percent);
  });
});

describe("the end of an analysis", () => {
  const watch = () => {
    const respond = { completed: vi.fn(), failed: vi.fn() };
    return { respond, see: createAnalysisEndWatcher(respond) };
  };
  const running = { Running: { total: 2, current_index: 0, current_node_id: "n", current_info: null } } as AnalysisPhase;

  it("responds once to a completion reported again", () => {
    const { respond, see } = watch();
    for (const phase of ["Preparing", running, "Completed", "Completed", running, "Completed"] as AnalysisPhase[]) see(phase);
    expect(respond.completed).toHaveBeenCalledTimes(1);
    expect(respond.failed).not.toHaveBeenCalled();
  });

  it("responds once to an error, and to nothing after it", () => {
    const { respond, see } = watch();
    for (const phase of [running, { Error: "crashed" }, { Error: "crashed again" }, "Completed"] as AnalysisPhase[]) see(phase);
    expect(respond.failed).toHaveBeenCalledExactlyOnceWith("crashed");
    expect(respond.completed).not.toHaveBeenCalled();
  });

  it("waits through the running phases", () => {
    const { respond, see } = watch();
    for (const phase of [null, "Preparing", running, "Stopping"] as (AnalysisPhase | null)[]) see(phase);
    expect(respond.completed).not.toHaveBeenCalled();
    expect(respond.failed).not.toHaveBeenCalled();
  });
});
