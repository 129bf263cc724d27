import { memo } from "react";
import { ConfirmDialog } from "../common/Dialog";
import { removeNode } from "./navigation";
import { kifuText, removeNodeQuestion } from "../../messages/kifuText";

// A node a context menu was opened on, with the text that names it.
export type NodeTarget = { nodeId: string; text: string };

// The question before a node and all its continuations are removed; it names the whole move text.
// Its list or diagram is drawn at every step; the question, closed, is not.
export const DeleteNodeDialog = memo(function DeleteNodeDialog({ target, onClose }: { target: NodeTarget | null; onClose(): void }) {
  return (
    <ConfirmDialog
      open={target !== null}
      title={kifuText.removeTitle}
      description={removeNodeQuestion(target?.text ?? "")}
      confirmLabel={kifuText.remove}
      destructive
      testId="delete-node-dialog"
      onCancel={onClose}
      onConfirm={() => {
        const nodeId = target?.nodeId;
        onClose();
        if (nodeId) removeNode(nodeId);
      }}
    />
  );
});
