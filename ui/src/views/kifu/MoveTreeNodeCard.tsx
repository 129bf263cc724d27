import { memo, useMemo } from "react";
import { CommentTooltip } from "./CommentMark";
import type { NodeTarget as Target } from "./DeleteNodeDialog";
import { splitNodeLabel } from "./nodeLabel";
import { CARD_WIDTH, type DiagramNode } from "./treeLayout";
import { kifuText } from "../../messages/kifuText";

// One card of the move-tree diagram: the move's lines, the comment dot and its tooltip. The current
// card is marked; a deletable card offers its context menu.

// A card's height follows from its number of lines (16 px each, 4 px padding and a 1 px border
// above and below), so every card is placed and centred exactly without measuring it.
const LINE_HEIGHT = 16;
export const cardHeight = (label: string) => 10 + LINE_HEIGHT * splitNodeLabel(label).length;

export const MoveTreeNodeCard = memo(function MoveTreeNodeCard(props: {
  node: DiagramNode;
  // The current node's card: a step moves the mark without laying the tree out again.
  current: boolean;
  // The comment as the record has it now: its text may change without a new layout.
  comment: string | null;
  onClick(nodeId: string): void;
  onMenu(at: { x: number; y: number }, target: Target): void;
}) {
  const { node } = props;
  const lines = useMemo(() => splitNodeLabel(node.data.label), [node.data.label]);
  return (
    <div
      className="tree-card"
      data-node-id={node.id}
      data-current={props.current ? "" : undefined}
      style={{ left: node.position.x, top: node.position.y, width: CARD_WIDTH, height: 10 + LINE_HEIGHT * lines.length }}
      onPointerDown={(event) => event.stopPropagation()}
      onClick={() => props.onClick(node.id)}
      onContextMenu={(event) => {
        event.preventDefault();
        if (node.data.deletable) props.onMenu({ x: event.clientX, y: event.clientY }, { nodeId: node.id, text: node.data.label });
      }}
    >
      <CommentTooltip comment={props.comment} className="tree-card-lines">
        {lines.map((line, i) => (
          <span key={i} className="tree-card-line">
            {line}
          </span>
        ))}
      </CommentTooltip>
      {props.comment ? <span className="tree-card-dot" role="img" aria-label={kifuText.hasComment} /> : null}
    </div>
  );
});

