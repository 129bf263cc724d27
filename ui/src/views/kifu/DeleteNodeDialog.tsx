import { ConfirmDialog } from "../common/Dialog";
import { removeNode } from "./navigation";

// A node a context menu was opened on, with the text that names it.
export type NodeTarget = { nodeId: string; text: string };

// The question before a node and all its continuations are removed; it names the whole move text.
export function DeleteNodeDialog({ target, onClose }: { target: NodeTarget | null; onClose(): void }) {
  return (
    <ConfirmDialog
      open={target !== null}
      title="削除の確認"
      description={`「${target?.text ?? ""}」とその変化をすべて削除しますか？`}
      confirmLabel="削除"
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
}
