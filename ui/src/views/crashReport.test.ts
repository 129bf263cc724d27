import { describe, expect, it } from "vitest";
import type { CommandResult } from "../generated/commands";
import { caughtError, copyLabels, crashReportText, createCrashCopy, type CopyState } from "./crashReport";

describe("crashReportText", () => {
  it.each([
    [
      "an error with a stack and a component stack",
      { message: "boom", stack: "Error: boom\n    at Board" },
      "\n    in Board\n    in MainLayout",
      "message: boom\nstack:\nError: boom\n    at Board\ncomponentStack:\n\n    in Board\n    in MainLayout",
    ],
    ["no stack and no component stack", { message: "boom", stack: null }, null, "message: boom\nstack:\n(なし)\ncomponentStack:\n(なし)"],
    ["an empty stack", { message: "", stack: "" }, "", "message: \nstack:\n(なし)\ncomponentStack:\n(なし)"],
  ])("%s", (_, error, componentStack, text) => {
    expect(crashReportText(error, componentStack)).toBe(text);
  });

  it("reads what a thrown value says about itself", () => {
    expect(caughtError("a text")).toEqual({ message: "a text", stack: null });
    expect(caughtError({ code: 3 })).toEqual({ message: '{"code":3}', stack: null });
    const error = new TypeError("x is undefined");
    expect(caughtError(error)).toEqual({ message: "x is undefined", stack: error.stack });
  });
});

// The copy with a hand-driven timer and backend.
function harness() {
  const answers: ((result: CommandResult<null, unknown> | Error) => void)[] = [];
  const copied: string[] = [];
  const states: CopyState[] = [];
  const logged: string[] = [];
  const timers = new Map<number, { run(): void; ms: number }>();
  let nextTimer = 0;
  const copy = createCrashCopy({
    copy: (extra) => {
      copied.push(extra);
      return new Promise((resolve, reject) =>
        answers.push((result) => (result instanceof Error ? reject(result) : resolve(result))),
      );
    },
    log: { error: (message) => logged.push(message) },
    onState: (state) => states.push(state),
    setTimer: (run, ms) => {
      timers.set(++nextTimer, { run, ms });
      return nextTimer;
    },
    clearTimer: (handle) => timers.delete(handle as number),
  });
  const fireTimers = () => {
    const due = [...timers.values()];
    timers.clear();
    due.forEach((timer) => timer.run());
  };
  return { answers, copied, states, logged, timers, copy, fireTimers };
}

describe("the crash screen's copy", () => {
  it("has a label for every state", () => {
    expect(copyLabels).toEqual({
      idle: "報告データをコピー",
      copying: "コピーしています…",
      copied: "コピーしました",
      failed: "コピーに失敗しました",
    });
  });

  it("sends one request for two quick presses, then returns to idle after 2.5 s", async () => {
    const h = harness();
    const first = h.copy.press("report");
    const second = h.copy.press("report");
    expect(h.copied).toEqual(["report"]);
    h.answers[0]({ status: "ok", data: null });
    await Promise.all([first, second]);
    expect(h.states).toEqual(["copying", "copied"]);
    expect([...h.timers.values()].map((timer) => timer.ms)).toEqual([2500]);
    h.fireTimers();
    expect(h.states.at(-1)).toBe("idle");
  });

  it("a press while 'copied' copies again and the earlier reset no longer fires", async () => {
    const h = harness();
    const first = h.copy.press("report");
    h.answers[0]({ status: "ok", data: null });
    await first;
    const second = h.copy.press("report");
    // The first answer's reset is gone: the label stays 'copying' until the second answer.
    expect(h.timers.size).toBe(0);
    h.answers[1]({ status: "ok", data: null });
    await second;
    expect(h.timers.size).toBe(1);
    expect(h.states).toEqual(["copying", "copied", "copying", "copied"]);
  });

  it.each<[string, CommandResult<null, unknown> | Error, string]>([
    ["an error answer", { status: "error", error: "クリップボードへの書き込みに失敗しました" }, 'Failed to copy bug report: "クリップボードへの書き込みに失敗しました"'],
    ["a thrown failure", new Error("socket closed"), "Failed to copy bug report: Error: socket closed"],
  ])("%s shows the failure, logs it and resets too", async (_, answer, line) => {
    const h = harness();
    const press = h.copy.press("report");
    h.answers[0](answer);
    await press;
    expect(h.states).toEqual(["copying", "failed"]);
    expect(h.logged).toEqual([line]);
    h.fireTimers();
    expect(h.states.at(-1)).toBe("idle");
  });

  it("after the screen went away, neither the answer nor a reset changes anything", async () => {
    const h = harness();
    const press = h.copy.press("report");
    h.copy.dispose();
    h.answers[0]({ status: "ok", data: null });
    await press;
    expect(h.states).toEqual(["copying"]);
    expect(h.timers.size).toBe(0);
  });
});
