import { useCallback, useMemo, useState } from "react";
import { useStore } from "zustand";
import { appStore } from "../../store/appStore";
import { selectMoveList, selectMoveTreeNodes, selectSessionType } from "../../store/selectors";
import { ContextMenu } from "../common/Menu";
import { DeleteNodeDialog, type NodeTarget as Target } from "./DeleteNodeDialog";
import { MoveListRow, rowText } from "./MoveListRow";
import { accumulatedTimes } from "./moveTimes";

// The rows of the current line: start position, moves, game end. Only a kifu-edit session takes
// clicks and deletions; the branch lists open in every session. With the focus on the list, the
// window's keys move its current row and Delete asks to delete the current move.

export function MoveList() {
  const moveList = useStore(appStore, selectMoveList);
  const nodes = useStore(appStore, selectMoveTreeNodes);
  const sessionType = useStore(appStore, selectSessionType);
  const [openBranches, setOpenBranches] = useState<ReadonlySet<string>>(new Set());
  const [menu, setMenu] = useState<{ at: { x: number; y: number }; target: Target } | null>(null);
  const [confirm, setConfirm] = useState<Target | null>(null);
  const items = moveList?.items;
  const sums = useMemo(() => accumulatedTimes(items ?? []), [items]);
  const toggle = useCallback(
    (nodeId: string) =>
      setOpenBranches((open) => {
        const next = new Set(open);
        if (!next.delete(nodeId)) next.add(nodeId);
        return next;
      }),
    [],
  );
  const onMenu = useCallback((at: { x: number; y: number }, target: Target) => setMenu({ at, target }), []);
  const closeMenu = useCallback(() => setMenu(null), []);
  const closeConfirm = useCallback(() => setConfirm(null), []);
  if (!moveList || !items) return null;
  const interactive = sessionType === "KifuEdit";
  const currentIndex = Number(moveList.current_index);
  return (
    <div
      className="move-list"
      data-testid="move-list"
      data-scroll-navigation-ignore=""
      role="table"
      aria-label="棋譜"
      tabIndex={0}
      onKeyDown={(event) => {
        if (event.key !== "Delete" || !interactive || currentIndex <= 0 || currentIndex >= items.length) return;
        event.preventDefault();
        const item = items[currentIndex]!;
        setConfirm({ nodeId: item.node_id, text: rowText(nodes, item.node_id, currentIndex) });
      }}
    >
      {items.map((item, index) => (
        <MoveListRow
          key={item.node_id}
          item={item}
          index={index}
          nodes={nodes}
          accumulated={sums[index]}
          current={index === currentIndex}
          interactive={interactive}
          deletable={interactive && index > 0}
          branchesOpen={openBranches.has(item.node_id)}
          onToggleBranches={toggle}
          onMenu={onMenu}
        />
      ))}
      <div className="move-list-end" />
      <ContextMenu
        at={menu?.at ?? null}
        onClose={closeMenu}
        entries={[
          {
            kind: "item",
            label: "削除",
            destructive: true,
            onSelect: () => {
              if (menu) setConfirm(menu.target);
            },
          },
        ]}
      />
      <DeleteNodeDialog target={confirm} onClose={closeConfirm} />
    </div>
  );
}
