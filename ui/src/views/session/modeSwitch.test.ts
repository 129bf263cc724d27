import { describe, expect, it, vi } from "vitest";
import type { ActiveSessionSnapshot } from "../../generated/commands";
import { game, kifuEdit, review } from "../../store/testSnapshots";
import { createModeSwitchController } from "./modeSwitchController";

const endedGame = () => ({ Game: { workspace: {}, game_end: { reason: "Resign" } } }) as unknown as ActiveSessionSnapshot;
const analysisIn = (phase: unknown) =>
  ({ Analysis: { workspace: {}, progress: { phase } } }) as unknown as ActiveSessionSnapshot;
const startPositionEdit = () =>
  ({ StartPositionEdit: { workspace: {}, validation_errors: [] } }) as unknown as ActiveSessionSnapshot;

function setUp(active: ActiveSessionSnapshot | null, finishes = true) {
  const calls: string[] = [];
  const commands = {
    abortGame: vi.fn(async () => void calls.push("abort_game")),
    startKifuEdit: vi.fn(async () => void calls.push("start_session KifuEdit")),
    stopReview: vi.fn(async () => {
      calls.push("stop_review");
      throw new Error("the review could not be stopped");
    }),
    finishStartPositionEdit: vi.fn(async () => {
      calls.push("finish_start_position_edit");
      return finishes;
    }),
    cancelStartPositionEdit: vi.fn(async () => void calls.push("cancel_start_position_edit")),
  };
  const controller = createModeSwitchController(() => active, commands);
  const proceed = vi.fn(() => void calls.push("proceed"));
  return { calls, controller, proceed };
}

describe("requestModeSwitch", () => {
  it.each<[string, ActiveSessionSnapshot | null, string[]]>([
    ["no session does nothing", null, []],
    ["record editing proceeds at once", kifuEdit(), ["proceed"]],
    ["an ended game is left first", endedGame(), ["start_session KifuEdit", "proceed"]],
    ["a stopping analysis is left without asking", analysisIn("Stopping"), ["start_session KifuEdit", "proceed"]],
    ["a completed analysis is left without asking", analysisIn("Completed"), ["start_session KifuEdit", "proceed"]],
    ["a failed analysis is left without asking", analysisIn({ Error: "x" }), ["start_session KifuEdit", "proceed"]],
  ])("%s", async (_, active, expected) => {
    const { calls, controller, proceed } = setUp(active);
    await controller.requestModeSwitch(proceed);
    expect(calls).toEqual(expected);
    expect(controller.state.getState().pending).toBeNull();
  });

  it.each<[string, ActiveSessionSnapshot, string, string, string[]]>([
    ["a running game", { Game: { workspace: {}, game_end: null } } as unknown as ActiveSessionSnapshot, "対局を中断しますか？", "中断する", ["abort_game", "proceed"]],
    ["a running analysis", analysisIn("Preparing"), "解析を中断しますか？", "中断する", ["start_session KifuEdit", "proceed"]],
    ["a running review, whose stop fails", kifuEdit({}, review("Starting")), "検討を停止しますか？", "停止する", ["stop_review", "proceed"]],
  ])("%s asks first", async (_, active, title, confirmLabel, afterConfirm) => {
    const { calls, controller, proceed } = setUp(active);
    await controller.requestModeSwitch(proceed);
    expect(calls).toEqual([]);
    const pending = controller.state.getState().pending;
    expect(pending).toMatchObject({ type: "standard", title, confirmLabel });
    await controller.confirm();
    expect(calls).toEqual(afterConfirm);
    expect(controller.state.getState().pending).toBeNull();
  });

  it("a dismissed question runs nothing", async () => {
    const { calls, controller, proceed } = setUp(game());
    await controller.requestModeSwitch(proceed);
    controller.dismiss();
    await controller.confirm();
    expect(calls).toEqual([]);
  });

  it("a new request replaces the pending one", async () => {
    const { calls, controller } = setUp(game());
    await controller.requestModeSwitch(() => void calls.push("first"));
    await controller.requestModeSwitch(() => void calls.push("second"));
    await controller.confirm();
    expect(calls).toEqual(["abort_game", "second"]);
  });

  it.each<[string, boolean, "finishEdit" | "discardEdit", string[], boolean]>([
    ["finishing", true, "finishEdit", ["finish_start_position_edit", "proceed"], false],
    ["a refused finish keeps the question", false, "finishEdit", ["finish_start_position_edit"], true],
    ["discarding", true, "discardEdit", ["cancel_start_position_edit", "proceed"], false],
  ])("the start-position edit question: %s", async (_, finishes, answer, expected, stillOpen) => {
    const { calls, controller, proceed } = setUp(startPositionEdit(), finishes);
    await controller.requestModeSwitch(proceed);
    expect(controller.state.getState().pending?.type).toBe("startPositionEdit");
    await controller[answer]();
    expect(calls).toEqual(expected);
    expect(controller.state.getState().pending !== null).toBe(stillOpen);
  });
});
