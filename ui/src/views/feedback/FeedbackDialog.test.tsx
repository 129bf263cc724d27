// @vitest-environment happy-dom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { modalStore } from "../../store/modalStore";
import { toastStore } from "../../store/toastStore";
import { fakeBackend, fire, mount, settle, type } from "../kifu/domTestKit";

const backend = vi.hoisted(() => ({ current: null as ReturnType<typeof import("../kifu/domTestKit").fakeBackend> | null }));
vi.mock("../../bridge", () => ({
  invoke: (cmd: string, args: Record<string, unknown>) => backend.current!.invoke(cmd, args),
  listen: () => () => undefined,
}));
const { FeedbackDialog } = await import("./FeedbackDialog");
const { feedbackDraftStore } = await import("../../store/feedbackDraftStore");

// The title bar's part: it holds the open flag.
const state = { open: true };
let view: ReturnType<typeof mount>;
function Host() {
  return <FeedbackDialog open={state.open} onOpenChange={(open) => setOpen(open)} />;
}
function setOpen(open: boolean) {
  state.open = open;
  view.rerender(<Host />);
}

beforeEach(() => {
  backend.current = fakeBackend();
  act(() => toastStore.setState({ toasts: [] }));
  state.open = true;
  feedbackDraftStore.getState().clear();
  view = mount(<Host />);
});
afterEach(() => view.unmount());

const dialog = () => document.querySelector<HTMLElement>("[data-testid=feedback-dialog]");
const button = (text: string) => [...document.querySelectorAll("button")].find((b) => b.textContent?.startsWith(text))!;
const field = (name: string) => document.querySelector<HTMLInputElement & HTMLTextAreaElement>(`#feedback-${name}`)!;
const errorsShown = () => [...document.querySelectorAll(".feedback-error")].map((e) => e.textContent);
const toasts = () => toastStore.getState().toasts.map((t) => t.title);
const sent = () => backend.current!.named("submit_feedback").map((args) => args.input);
const escape = () =>
  act(() => {
    window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
  });

describe("FeedbackDialog", () => {
  it("keeps the other kind's text in the form but never sends it", async () => {
    fire(button("意見・要望"), "click");
    type(field("detail"), "意見の本文");
    fire(button("戻る"), "click");
    fire(button("バグ報告"), "click");
    type(field("summary"), "落ちる");
    type(field("steps"), "1. 開く");
    fire(button("送信"), "click");
    await settle();
    expect(sent()).toEqual([
      { kind: "Bug", summary: "落ちる", detail: null, steps: "1. 開く", expected: null, frequency: null, context: null, contact: null, name: null },
    ]);
    expect(toasts()).toEqual(["送信しました。ありがとうございます"]);
    expect(dialog()).toBeNull();
  });

  it("going back and forth keeps every typed value", () => {
    fire(button("意見・要望"), "click");
    type(field("detail"), "意見の本文");
    fire(button("戻る"), "click");
    fire(button("バグ報告"), "click");
    fire(button("戻る"), "click");
    fire(button("意見・要望"), "click");
    expect(field("detail").value).toBe("意見の本文");
  });

  it("shows every missing field at once, sends nothing, and clears a message as its field is mended", async () => {
    fire(button("バグ報告"), "click");
    fire(button("送信"), "click");
    await settle();
    expect(errorsShown()).toEqual(["症状を入力してください", "再現手順を入力してください"]);
    expect(document.activeElement).toBe(field("summary"));
    expect(sent()).toEqual([]);
    type(field("summary"), "落ちる");
    expect(errorsShown()).toEqual(["再現手順を入力してください"]);
  });

  it("ignores Escape while sending, and sends the same input again after a network failure", async () => {
    let release: (answer: { ok: boolean; value?: unknown }) => void = () => undefined;
    backend.current!.answers.set("submit_feedback", () => new Promise((resolve) => (release = resolve)));
    fire(button("意見・要望"), "click");
    type(field("detail"), " 本文 ");
    fire(button("送信"), "click");
    expect(button("送信しています…").disabled).toBe(true);
    expect(button("戻る").disabled).toBe(true);
    escape();
    expect(dialog()).not.toBeNull();
    release({ ok: false, value: { Network: "ネットワークに接続できません。接続を確認して再試行してください" } });
    await settle();
    expect(toasts()).toEqual(["ネットワークに接続できません。接続を確認して再試行してください"]);
    expect(field("detail").value).toBe(" 本文 ");
    fire(button("送信"), "click");
    release({ ok: true, value: null });
    await settle();
    expect(sent()).toHaveLength(2);
    expect(sent()[1]).toEqual(sent()[0]);
    expect(dialog()).toBeNull();
  });

  it("keeps what was typed over Escape and a closing until it is sent, and counts itself as a dialog while open", async () => {
    expect(modalStore.getState().modalCount).toBe(1);
    fire(button("意見・要望"), "click");
    type(field("detail"), "途中");
    escape();
    expect(dialog()).toBeNull();
    expect(modalStore.getState().modalCount).toBe(0);
    setOpen(true);
    expect(dialog()?.dataset.step).toBe("form");
    expect(field("detail").value).toBe("途中");
    setOpen(false);
    setOpen(true);
    expect(field("detail").value).toBe("途中");
    fire(button("送信"), "click");
    await settle();
    expect(sent()).toHaveLength(1);
    expect(dialog()).toBeNull();
    setOpen(true);
    expect(dialog()?.dataset.step).toBe("kind");
    fire(button("意見・要望"), "click");
    expect(field("detail").value).toBe("");
  });

  it("a field takes no more than its limit, keeping a character whole", () => {
    fire(button("意見・要望"), "click");
    type(field("name"), "a".repeat(99) + "𠮷");
    expect(field("name").value).toBe("a".repeat(99));
    expect(document.querySelector('[data-field="name"] [data-testid=length-counter]')?.textContent).toBe("99 / 100");
  });

  it("a frequency, once chosen, is sent", async () => {
    fire(button("バグ報告"), "click");
    type(field("summary"), "s");
    type(field("steps"), "t");
    fire(document.querySelector("#freq-Once"), "click");
    fire(button("送信"), "click");
    await settle();
    expect(sent()[0]).toMatchObject({ kind: "Bug", frequency: "Once" });
  });
});
