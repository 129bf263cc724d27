// @vitest-environment happy-dom
import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { flushPendingComments, pendingCommentStore } from "../../store/editStores";
import { focusOut, mount, settle, type } from "./domTestKit";

const bridge = vi.hoisted(() => ({ calls: [] as [string, unknown][], refuse: null as unknown }));
vi.mock("../../bridge", () => ({
  invoke: (cmd: string, args: unknown) => {
    bridge.calls.push([cmd, args]);
    return cmd === "set_comment" && bridge.refuse ? Promise.reject(bridge.refuse) : Promise.resolve(null);
  },
  listen: () => () => undefined,
}));
const { CommentEditor, sendComment } = await import("./CommentEditor");

// The send of the review panel, answered as the test says.
function sender(answers: boolean[] = []) {
  const sent: [string, string][] = [];
  const send = vi.fn(async (nodeId: string, text: string) => {
    sent.push([nodeId, text]);
    return answers.shift() ?? true;
  });
  return { sent, send };
}

let view: ReturnType<typeof mount> | null = null;
afterEach(() => {
  view?.unmount();
  view = null;
});
const field = () => view!.host.querySelector("textarea")!;
const pending = () => pendingCommentStore.getState().hasPending;

describe("the comment editor", () => {
  it("shows the node's comment, or a disabled field without a node", () => {
    const { send } = sender();
    view = mount(<CommentEditor nodeId="n1" comment="<img src=x onerror=alert(1)>" send={send} />);
    expect(field().value).toBe("<img src=x onerror=alert(1)>");
    expect(field().placeholder).toBe("コメントを入力...");
    view.rerender(<CommentEditor nodeId={null} comment="" send={send} />);
    expect(field().disabled).toBe(true);
    expect(field().placeholder).toBe("局面を選択してください");
  });

  it("commits on leaving the field, once, and not when unchanged", async () => {
    const { sent, send } = sender();
    view = mount(<CommentEditor nodeId="n1" comment="" send={send} />);
    focusOut(field());
    type(field(), "abc");
    expect(pending()).toBe(true);
    focusOut(field());
    focusOut(field());
    await settle();
    expect(sent).toEqual([["n1", "abc"]]);
  });

  it("commits the typed text for the node it was typed on when the node changes", async () => {
    const { sent, send } = sender();
    view = mount(<CommentEditor nodeId="n1" comment="" send={send} />);
    type(field(), "abc");
    view.rerender(<CommentEditor nodeId="n2" comment="二つ目" send={send} />);
    await settle();
    expect(sent).toEqual([["n1", "abc"]]);
    expect(field().value).toBe("二つ目");
    expect(pending()).toBe(false);
  });

  it("replaces the text when the node's comment changes", () => {
    const { send } = sender();
    view = mount(<CommentEditor nodeId="n1" comment="" send={send} />);
    type(field(), "abc");
    view.rerender(<CommentEditor nodeId="n1" comment="abc" send={send} />);
    expect(field().value).toBe("abc");
    expect(pending()).toBe(false);
  });

  it("sends what is typed when flushed before a save", async () => {
    const { sent, send } = sender();
    view = mount(<CommentEditor nodeId="n1" comment="注" send={send} />);
    type(field(), "");
    await act(() => flushPendingComments());
    expect(sent).toEqual([["n1", ""]]);
  });

  it("keeps a failed send pending and sends it again on the flush", async () => {
    const { sent, send } = sender([false, true]);
    view = mount(<CommentEditor nodeId="n1" comment="" send={send} />);
    type(field(), "abc");
    view.rerender(<CommentEditor nodeId="n2" comment="" send={send} />);
    await settle();
    expect(pending()).toBe(true);
    await act(() => flushPendingComments());
    await settle();
    expect(sent).toEqual([
      ["n1", "abc"],
      ["n1", "abc"],
    ]);
    expect(pending()).toBe(false);
  });

  it("leaves the flush registry and the pending flag when it goes away", async () => {
    const { sent, send } = sender();
    view = mount(<CommentEditor nodeId="n1" comment="" send={send} />);
    type(field(), "abc");
    expect(pending()).toBe(true);
    view.unmount();
    view = null;
    expect(pending()).toBe(false);
    await act(() => flushPendingComments());
    expect(sent).toEqual([]);
  });
});

describe("the review panel's send", () => {
  it("answers whether set_comment took the text and logs a refusal", async () => {
    bridge.calls.length = 0;
    bridge.refuse = null;
    expect(await sendComment("n1", "abc")).toBe(true);
    bridge.refuse = { InvalidOperation: "Command set_comment is not available yet" };
    expect(await sendComment("n1", "abc")).toBe(false);
    expect(bridge.calls).toEqual([
      ["set_comment", { nodeId: "n1", comment: "abc" }],
      ["set_comment", { nodeId: "n1", comment: "abc" }],
      ["plugin:log|log", { level: 5, message: 'Failed to set comment: {"InvalidOperation":"Command set_comment is not available yet"}' }],
    ]);
  });
});
