import { describe, expect, it, vi } from "vitest";
import { profile } from "../../store/testSnapshots";
import {
  chooseEngineProfile,
  createEngineErrorReporter,
  fittingActions,
  reviewButtonState,
  reviewSettingsFor,
  toggleReview,
} from "./reviewLogic";

describe("chooseEngineProfile", () => {
  it.each([
    ["no profiles", [], "A", "B", null],
    ["the first by default", ["A", "B"], null, undefined, "A"],
    ["the wished one when listed", ["A", "B"], null, "B", "B"],
    ["the first when the wish is unknown", ["A", "B"], null, "Z", "A"],
    ["the chosen one while it stays", ["A", "B", "C"], "C", "B", "C"],
    ["a fresh pick once the chosen one is gone", ["A", "B"], "C", "B", "B"],
  ])("%s", (_, names, selected, initial, expected) => expect(chooseEngineProfile(names, selected, initial)).toBe(expected));
});

describe("reviewButtonState", () => {
  const ok = { type: "ok" } as const;
  it.each([
    ["a running review is stoppable, even on a game end", true, { type: "fetching" } as const, true, false, null],
    ["a game end", false, ok, true, true, "終局局面では検討できません"],
    ["an engine not ready", false, { type: "failedToFetch", builtin: false } as const, false, true, "エンジンが利用できません"],
    ["no profile", false, null, false, true, "エンジンが利用できません"],
    ["ready", false, ok, false, false, null],
  ])("%s", (_, running, status, end, disabled, tooltip) =>
    expect(reviewButtonState(running, status, end)).toEqual({ disabled, tooltip }),
  );
});

describe("reviewSettingsFor", () => {
  const entry = { ...profile("1", "Tavum", "NotFetched" as never, "/engines/tavum"), option_values: { Threads: { Int: 1 } } };
  const profiles = { Tavum: entry, NoPath: { ...entry, name: "NoPath", path: null } } as never;
  it.each([
    [null, { problem: "No engine profile selected" }],
    ["Gone", { problem: "Engine profile not found: Gone" }],
    ["toString", { problem: "Engine profile not found: toString" }],
    ["NoPath", { problem: "Engine path not set: NoPath" }],
  ])("refuses %s", (name, expected) => expect(reviewSettingsFor(name, profiles, 0, 3)).toEqual(expected));

  it("sends the profile's name, path and options with the chosen time and count", () => {
    expect(reviewSettingsFor("Tavum", profiles, 0, 5)).toEqual({
      settings: { engine_profile: "Tavum", engine_path: "/engines/tavum", engine_options: { Threads: { Int: 1 } }, think_time_ms: 0, multi_pv: 5 },
    });
  });
});

describe("toggleReview", () => {
  const run = async (running: boolean, confirmOverwrite: boolean, hasAnalyses: boolean) => {
    const done: string[] = [];
    await toggleReview({
      running,
      confirmOverwrite,
      hasAnalyses,
      stop: async () => void done.push("stop"),
      start: async () => void done.push("start"),
      askOverwrite: () => void done.push("ask"),
    });
    return done;
  };
  it.each([
    [true, true, true, ["stop"]],
    [false, true, true, ["ask"]],
    [false, true, false, ["start"]],
    [false, false, true, ["start"]],
  ])("running %s, asking %s, analyses %s", async (running, confirm, analyses, expected) =>
    expect(await run(running, confirm, analyses)).toEqual(expected),
  );
});

describe("the engine-error reporter", () => {
  it("tells each error once in a row, and again after another phase", () => {
    const report = vi.fn();
    const observe = createEngineErrorReporter(report);
    for (const phase of [{ Error: "boom" }, { Error: "boom" }, { Error: "crash" }, "Stopped", { Error: "crash" }, "Starting"] as const)
      observe(phase);
    expect(report.mock.calls).toEqual([["boom"], ["crash"], ["crash"]]);
  });
});

describe("fittingActions", () => {
  const widths = [70, 60, 80];
  it.each([
    ["all fit", 218, 3],
    ["one short: the overflow button takes a place", 217, 2],
    ["two with the overflow button", 70 + 4 + 60 + 4 + 32, 2],
    ["one", 70 + 4 + 60 + 4 + 31, 1],
    ["none", 60, 0],
  ])("%s", (_, available, expected) => expect(fittingActions(widths, available)).toBe(expected));
});
