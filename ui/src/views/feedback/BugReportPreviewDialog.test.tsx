// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeBackend, fire, mount, settle } from "../kifu/domTestKit";

const backend = vi.hoisted(() => ({ current: null as ReturnType<typeof import("../kifu/domTestKit").fakeBackend> | null }));
vi.mock("../../bridge", () => ({
  invoke: (cmd: string, args: Record<string, unknown>) => backend.current!.invoke(cmd, args),
  listen: () => () => undefined,
}));
const { BugReportPreviewDialog } = await import("./BugReportPreviewDialog");

const state: { open: boolean; extra?: string } = { open: true };
let view: ReturnType<typeof mount>;
function Host() {
  return <BugReportPreviewDialog open={state.open} extra={state.extra} onOpenChange={(open) => show({ open })} />;
}
function show(change: Partial<typeof state>) {
  Object.assign(state, change);
  view.rerender(<Host />);
}

// Answers of get_bug_report that the test hands out in any order.
let pending: ((text: string) => void)[] = [];
beforeEach(() => {
  backend.current = fakeBackend();
  pending = [];
  backend.current.answers.set("get_bug_report", () => new Promise((resolve) => pending.push((text) => resolve({ ok: true, value: text }))));
  state.open = false;
  state.extra = undefined;
  view = mount(<Host />);
});
afterEach(() => view.unmount());

const shown = () => document.querySelector("[data-testid=bug-report-preview]")?.textContent ?? null;
const asked = () => backend.current!.named("get_bug_report").map((args) => args.extra);

describe("BugReportPreviewDialog", () => {
  it("closed while generating and opened again, shows only the newer answer", async () => {
    show({ open: true });
    expect(shown()).toContain("生成しています…");
    fire(document.querySelector(".feedback-preview-overlay"), "click");
    expect(shown()).toBeNull();
    show({ open: true });
    pending[1]("newer");
    pending[0]("older");
    await settle();
    expect(asked()).toEqual([null, null]);
    expect(document.querySelector("[data-testid=bug-report-text]")?.textContent).toBe("newer");
  });

  it("asks again with the crash text when it changes while open, and drops the earlier answer", async () => {
    show({ open: true, extra: "message: a" });
    show({ extra: "message: b" });
    pending[0]("for a");
    await settle();
    expect(shown()).toContain("生成しています…");
    pending[1]("for b");
    await settle();
    expect(asked()).toEqual(["message: a", "message: b"]);
    expect(document.querySelector("[data-testid=bug-report-text]")?.textContent).toBe("for b");
  });

  it("shows the error line when the report cannot be made", async () => {
    backend.current!.answers.set("get_bug_report", () => ({ ok: false, value: { Io: "disk" } }));
    show({ open: true });
    await settle();
    expect(shown()).toContain("データの生成に失敗しました。時間をおいて再度お試しください。");
  });
});
