// When the comment editor sends its text. A text is sent only when it differs from the node's
// comment and was not already sent for that node; it counts as sent only once the backend took it,
// so a failed send stays pending and the next flush (before saving or closing) tries it again.

export type SendComment = (nodeId: string, text: string) => Promise<boolean>;

type Entry = { text: string; comment: string };

export function createCommentCommits(send: SendComment, onPendingChange: (failed: boolean) => void = () => undefined) {
  let lastSent: { nodeId: string; text: string } | null = null;
  const inFlight = new Map<string, { text: string; done: Promise<void> }>();
  const failed = new Map<string, Entry>();
  const noteFailed = () => onPendingChange(failed.size > 0);

  function commit(nodeId: string, text: string, comment: string): Promise<void> {
    if (text === comment) {
      if (failed.delete(nodeId)) noteFailed();
      return Promise.resolve();
    }
    if (lastSent?.nodeId === nodeId && lastSent.text === text) return Promise.resolve();
    const running = inFlight.get(nodeId);
    if (running?.text === text) return running.done;
    const done: Promise<void> = send(nodeId, text)
      .catch(() => false)
      .then((ok) => {
        // A newer text for the same node that is still on its way decides what stays pending.
        const superseded = inFlight.get(nodeId)?.done !== done;
        if (!superseded) inFlight.delete(nodeId);
        if (ok) {
          lastSent = { nodeId, text };
          if (!superseded) failed.delete(nodeId);
        } else if (!superseded) {
          failed.set(nodeId, { text, comment });
        }
        noteFailed();
      });
    inFlight.set(nodeId, { text, done });
    return done;
  }

  return {
    commit,
    // The latest node's text, and every text whose send failed earlier.
    async flush(nodeId: string | null, text: string, comment: string): Promise<void> {
      const retries = [...failed].filter(([id]) => id !== nodeId).map(([id, entry]) => commit(id, entry.text, entry.comment));
      await Promise.all([nodeId === null ? Promise.resolve() : commit(nodeId, text, comment), ...retries]);
    },
    hasFailed: () => failed.size > 0,
  };
}

export type CommentCommits = ReturnType<typeof createCommentCommits>;

// Whether the title bar counts the editor's text as an unsaved change.
export const isCommentPending = (nodeId: string | null, text: string, comment: string, failedSends: boolean) =>
  failedSends || (nodeId !== null && text !== comment);
