import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { commands } from "../../generated/commands";
import { callCommand } from "../../services/commandCall";
import { pendingCommentStore, registerCommentFlush } from "../../store/editStores";
import { createCommentCommits, isCommentPending, type SendComment } from "./commentCommits";
import { kifuText } from "../../messages/kifuText";

// The comment of the current node as a plain text area. The text goes to the backend when the field
// loses the focus, when the current node changes (for the node it was typed on) and before saving or
// closing; until then the record counts as changed.

// The send of the review panel: `set_comment`, whose refusal is only logged.
export const sendComment: SendComment = async (nodeId, text) =>
  (await callCommand(() => commands.setComment(nodeId, text), "Failed to set comment")).ok;

export function CommentEditor(props: { nodeId: string | null; comment: string; send: SendComment; testId?: string }) {
  const { nodeId, comment } = props;
  const [text, setText] = useState(comment);
  const [failedSends, setFailedSends] = useState(false);
  const send = useRef(props.send);
  send.current = props.send;
  const commits = useRef<ReturnType<typeof createCommentCommits> | null>(null);
  commits.current ??= createCommentCommits((id, value) => send.current(id, value), setFailedSends);
  // What the flush and the node change need: the newest values, not those of an older render.
  const latest = useRef({ nodeId, comment, text });
  latest.current.text = text;
  const previous = useRef({ nodeId, comment });

  useLayoutEffect(() => {
    const before = previous.current;
    if (before.nodeId !== null && before.nodeId !== nodeId) {
      void commits.current!.commit(before.nodeId, latest.current.text, before.comment);
    }
    previous.current = { nodeId, comment };
    latest.current = { nodeId, comment, text: comment };
    setText(comment);
  }, [nodeId, comment]);

  useEffect(
    () => registerCommentFlush(() => commits.current!.flush(latest.current.nodeId, latest.current.text, latest.current.comment)),
    [],
  );

  const pending = isCommentPending(nodeId, text, comment, failedSends);
  useEffect(() => pendingCommentStore.getState().setHasPending(pending), [pending]);
  useEffect(() => () => pendingCommentStore.getState().setHasPending(false), []);

  return (
    <textarea
      className="comment-editor"
      data-testid={props.testId ?? "comment-editor"}
      aria-label={kifuText.comment}
      value={text}
      disabled={nodeId === null}
      placeholder={nodeId === null ? kifuText.choosePosition : kifuText.commentPlaceholder}
      onChange={(event) => {
        latest.current.text = event.target.value;
        setText(event.target.value);
      }}
      onBlur={() => {
        if (nodeId !== null) void commits.current!.commit(nodeId, latest.current.text, comment);
      }}
    />
  );
}
