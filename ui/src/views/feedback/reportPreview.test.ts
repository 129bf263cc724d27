import { describe, expect, it } from "vitest";
import type { CommandResult } from "../../generated/commands";
import { createReportPreview, type PreviewState } from "./reportPreview";

// A backend whose answers the test hands out, in any order.
function harness() {
  const pending: { extra: string | null; answer(result: CommandResult<string, unknown>): void; fail(error: unknown): void }[] = [];
  const states: PreviewState[] = [];
  const logged: string[] = [];
  const preview = createReportPreview({
    getBugReport: (extra) =>
      new Promise((resolve, reject) => pending.push({ extra, answer: resolve, fail: reject })),
    log: { error: (message) => logged.push(message) },
    onState: (state) => states.push(state),
  });
  const settled = () => new Promise((resolve) => setTimeout(resolve, 0));
  return { pending, states, logged, preview, settled };
}

describe("the bug-report preview", () => {
  it("asks with the extra text, or null, and shows the answer", async () => {
    const { pending, states, preview, settled } = harness();
    preview.load(null);
    pending[0].answer({ status: "ok", data: "# バグ報告" });
    await settled();
    preview.load("message: boom");
    expect(pending.map((p) => p.extra)).toEqual([null, "message: boom"]);
    expect(states).toEqual([{ status: "loading" }, { status: "ready", text: "# バグ報告" }, { status: "loading" }]);
  });

  it("drops an answer that comes after a newer request, in whichever order they come", async () => {
    const { pending, states, preview, settled } = harness();
    preview.load(null);
    preview.load("newer");
    pending[1].answer({ status: "ok", data: "new" });
    await settled();
    pending[0].answer({ status: "ok", data: "old" });
    pending[0].fail(new Error("late"));
    await settled();
    expect(states).toEqual([{ status: "loading" }, { status: "loading" }, { status: "ready", text: "new" }]);
  });

  it("drops the answer after the view closed, and shows only the newer one when it opens again", async () => {
    const { pending, states, logged, preview, settled } = harness();
    preview.load(null);
    preview.cancel();
    pending[0].fail(new Error("closed"));
    preview.load(null);
    pending[1].answer({ status: "ok", data: "fresh" });
    await settled();
    expect(states).toEqual([{ status: "loading" }, { status: "loading" }, { status: "ready", text: "fresh" }]);
    expect(logged).toEqual([]);
  });

  it.each<[string, (p: { answer(r: CommandResult<string, unknown>): void; fail(e: unknown): void }) => void, string]>([
    ["an error answer", (p) => p.answer({ status: "error", error: { Io: "disk" } }), 'Failed to get bug report for preview: {"Io":"disk"}'],
    ["a thrown failure", (p) => p.fail(new Error("socket closed")), "Failed to get bug report for preview: Error: socket closed"],
  ])("shows the error line and logs %s", async (_, settle, line) => {
    const { pending, states, logged, preview, settled } = harness();
    preview.load(null);
    settle(pending[0]);
    await settled();
    expect(states.at(-1)).toEqual({ status: "error" });
    expect(logged).toEqual([line]);
  });
});
