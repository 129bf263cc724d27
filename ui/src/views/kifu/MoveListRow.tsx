import { memo } from "react";
import type { MoveListItem, SimpleTreeNode } from "../../generated/commands";
import { CommentMark } from "./CommentMark";
import type { NodeTarget as Target } from "./DeleteNodeDialog";
import { ChevronDown, ChevronRight } from "./KifuIcons";
import { moveNumberText, moveTimeText } from "./moveTimes";
import { navigateTo } from "./navigation";
import { kifuText } from "../../messages/kifuText";

// One row of the move list with its fold-out list of the other branches (the list keeps the
// current row in view).

type Nodes = { readonly [id: string]: SimpleTreeNode };

export function rowText(nodes: Nodes, nodeId: string, index: number): string {
  const text = nodes[nodeId]?.move_text;
  if (typeof text === "string" && text !== "") return text;
  return index === 0 ? kifuText.startPosition : kifuText.unknown;
}
const branchText = (nodes: Nodes, nodeId: string) => nodes[nodeId]?.move_text || kifuText.branch;

interface RowProps {
  item: MoveListItem;
  index: number;
  nodes: Nodes;
  accumulated: number;
  current: boolean;
  interactive: boolean;
  deletable: boolean;
  branchesOpen: boolean;
  onToggleBranches(nodeId: string): void;
  onMenu(at: { x: number; y: number }, target: Target): void;
}

export const MoveListRow = memo(function MoveListRow(props: RowProps) {
  const { item, index, nodes, interactive } = props;
  const text = rowText(nodes, item.node_id, index);
  const hasSiblings = item.sibling_ids.length > 0;
  return (
    <div className="move-row-group">
      <div
        className="move-row"
        role="row"
        data-node-id={item.node_id}
        data-current={props.current ? "" : undefined}
        data-interactive={interactive ? "" : undefined}
        aria-current={props.current ? "true" : undefined}
        onClick={() => {
          if (interactive) void navigateTo(item.node_id, "Standard", "Navigate failed");
        }}
        onDoubleClick={() => {
          if (hasSiblings) props.onToggleBranches(item.node_id);
        }}
        onContextMenu={(event) => {
          if (!props.deletable) return;
          event.preventDefault();
          props.onMenu({ x: event.clientX, y: event.clientY }, { nodeId: item.node_id, text });
        }}
      >
        {hasSiblings ? (
          <button
            type="button"
            className="move-branch-toggle"
            aria-label={props.branchesOpen ? kifuText.closeBranches : kifuText.openBranches}
            aria-expanded={props.branchesOpen}
            onClick={(event) => {
              event.stopPropagation();
              props.onToggleBranches(item.node_id);
            }}
            onDoubleClick={(event) => event.stopPropagation()}
          >
            {props.branchesOpen ? <ChevronDown /> : <ChevronRight />}
          </button>
        ) : (
          <span className="move-branch-slot" />
        )}
        <span className="move-number">{moveNumberText(item, index)}</span>
        <span className="move-text">
          <CommentMark text={text} comment={nodes[item.node_id]?.comment} />
        </span>
        <span className="move-time">{moveTimeText(item.time?.consumed, props.accumulated)}</span>
      </div>
      {hasSiblings && props.branchesOpen && (
        <div className="move-branches" role="group" aria-label={kifuText.branch}>
          {item.sibling_ids.map((siblingId) => {
            const siblingText = branchText(nodes, siblingId);
            return (
              <div
                key={siblingId}
                className="move-branch"
                data-node-id={siblingId}
                onClick={(event) => {
                  event.stopPropagation();
                  void navigateTo(siblingId, "AlwaysForward", "Navigate failed");
                }}
                onContextMenu={(event) => {
                  if (!interactive) return;
                  event.preventDefault();
                  event.stopPropagation();
                  props.onMenu({ x: event.clientX, y: event.clientY }, { nodeId: siblingId, text: siblingText });
                }}
              >
                <CommentMark text={siblingText} comment={nodes[siblingId]?.comment} />
              </div>
            );
          })}
        </div>
      )}
    </div>
  );
});
