import { describe, expect, it } from "vitest";
import type { CommandResult, FeedbackInput } from "../../generated/commands";
import { sendFeedback } from "./sendFeedback";

const input: FeedbackInput = {
  kind: "Opinion",
  summary: null,
  detail: "内容",
  steps: null,
  expected: null,
  frequency: null,
  context: null,
  contact: null,
  name: null,
};

function run(answer: () => Promise<CommandResult<null, unknown>>) {
  const toasts: string[] = [];
  const logged: string[] = [];
  const sent: FeedbackInput[] = [];
  const done = sendFeedback(input, {
    submit: (value) => {
      sent.push(value);
      return answer();
    },
    toasts: {
      feedback: {
        sent: () => toasts.push("sent"),
        disabled: () => toasts.push("disabled"),
        networkFailed: (message: string) => toasts.push(`networkFailed: ${message}`),
        sendFailed: () => toasts.push("sendFailed"),
      },
    },
    log: { error: (message) => logged.push(message) },
  });
  return { done, toasts, logged, sent };
}

describe("sendFeedback", () => {
  it.each<[string, () => Promise<CommandResult<null, unknown>>, boolean, string[], string[]]>([
    ["an accepted report", async () => ({ status: "ok", data: null }), true, ["sent"], []],
    [
      "a build without a key",
      async () => ({ status: "error", error: { FeedbackDisabled: "このビルドではフィードバックを送信できません" } }),
      false,
      ["disabled"],
      [],
    ],
    [
      "a network failure shows the backend's own text",
      async () => ({ status: "error", error: { Network: "送信に失敗しました (HTTP 500)" } }),
      false,
      ["networkFailed: 送信に失敗しました (HTTP 500)"],
      [],
    ],
    [
      "any other error is logged",
      async () => ({ status: "error", error: { InvalidState: "送信データの生成に失敗しました: x" } }),
      false,
      ["sendFailed"],
      ['Failed to submit feedback: {"InvalidState":"送信データの生成に失敗しました: x"}'],
    ],
    [
      "a refused argument (a plain text) is logged",
      async () => ({ status: "error", error: "invalid args `input` for command `submit_feedback`: missing field `kind`" }),
      false,
      ["sendFailed"],
      ['Failed to submit feedback: "invalid args `input` for command `submit_feedback`: missing field `kind`"'],
    ],
    [
      "a thrown failure is logged",
      async () => Promise.reject(new Error("connection lost")),
      false,
      ["sendFailed"],
      ["Failed to submit feedback: Error: connection lost"],
    ],
  ])("%s", async (_, answer, accepted, toasts, logged) => {
    const outcome = run(answer);
    expect(await outcome.done).toBe(accepted);
    expect(outcome.sent).toEqual([input]);
    expect(outcome.toasts).toEqual(toasts);
    expect(outcome.logged).toEqual(logged);
  });
});
