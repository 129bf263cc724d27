import { describe, expect, it } from "vitest";
import { createCommentCommits, isCommentPending } from "./commentCommits";

// A send whose answers the test gives one by one.
function fakeSend() {
  const calls: { nodeId: string; text: string; answer(ok: boolean): void }[] = [];
  const send = (nodeId: string, text: string) =>
    new Promise<boolean>((resolve) => calls.push({ nodeId, text, answer: resolve }));
  return { calls, send };
}
const sent = (calls: { nodeId: string; text: string }[]) => calls.map((c) => [c.nodeId, c.text]);
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("committing a comment", () => {
  it.each([
    ["a text equal to the comment", "注", "注", []],
    ["a new text", "abc", "", [["n1", "abc"]]],
    ["an emptied text, which removes the comment", "", "注", [["n1", ""]]],
    ["a text with spaces, sent unchanged", "  abc \n", "", [["n1", "  abc \n"]]],
  ])("%s", async (_, text, comment, expected) => {
    const { calls, send } = fakeSend();
    void createCommentCommits(send).commit("n1", text, comment);
    expect(sent(calls)).toEqual(expected);
  });

  it("sends the same text for the same node once, also while the first send is on its way", async () => {
    const { calls, send } = fakeSend();
    const commits = createCommentCommits(send);
    const first = commits.commit("n1", "abc", "");
    const second = commits.commit("n1", "abc", "");
    calls[0].answer(true);
    await Promise.all([first, second]);
    await commits.commit("n1", "abc", "");
    // Leaving the field twice without a change sends nothing more; another node or text does.
    void commits.commit("n2", "abc", "");
    void commits.commit("n1", "abcd", "abc");
    expect(sent(calls)).toEqual([["n1", "abc"], ["n2", "abc"], ["n1", "abcd"]]);
  });

  it("keeps a failed send pending and sends it again on the flush", async () => {
    const { calls, send } = fakeSend();
    const pending: boolean[] = [];
    const commits = createCommentCommits(send, (failed) => pending.push(failed));
    const first = commits.commit("n1", "abc", "");
    calls[0].answer(false);
    await first;
    expect(commits.hasFailed()).toBe(true);
    expect(pending).toEqual([true]);
    // The user moved on to n2 meanwhile: the flush sends n2's text and n1's failed one again.
    const flushed = commits.flush("n2", "xyz", "");
    expect(sent(calls)).toEqual([["n1", "abc"], ["n1", "abc"], ["n2", "xyz"]]);
    calls[1].answer(true);
    calls[2].answer(true);
    await flushed;
    expect(commits.hasFailed()).toBe(false);
    expect(pending.at(-1)).toBe(false);
  });

  it("counts a send that throws as failed", async () => {
    const commits = createCommentCommits(() => Promise.reject(new Error("socket closed")));
    await commits.commit("n1", "abc", "");
    expect(commits.hasFailed()).toBe(true);
  });

  it("drops a failed text once the field holds the comment again", async () => {
    const { calls, send } = fakeSend();
    const commits = createCommentCommits(send);
    const first = commits.commit("n1", "abc", "");
    calls[0].answer(false);
    await first;
    await commits.commit("n1", "", "");
    expect(commits.hasFailed()).toBe(false);
    await commits.flush(null, "", "");
    expect(calls).toHaveLength(1);
  });

  it("lets the newest text of a node decide what stays pending", async () => {
    const { calls, send } = fakeSend();
    const commits = createCommentCommits(send);
    const older = commits.commit("n1", "ab", "");
    const newer = commits.commit("n1", "abc", "");
    calls[1].answer(true);
    calls[0].answer(false);
    await Promise.all([older, newer]);
    await settle();
    expect(commits.hasFailed()).toBe(false);
  });
});

describe("the pending flag", () => {
  it.each([
    [null, "abc", "", false, false],
    ["n1", "abc", "abc", false, false],
    ["n1", "abc", "", false, true],
    ["n1", "abc", "abc", true, true],
  ])("node %s, text %j over %j, failed sends %s: %s", (nodeId, text, comment, failed, pending) => {
    expect(isCommentPending(nodeId, text, comment, failed)).toBe(pending);
  });
});
