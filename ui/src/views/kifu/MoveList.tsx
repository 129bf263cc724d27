import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { useStore } from "zustand";
import { appStore } from "../../store/appStore";
import { selectMoveList, selectMoveTreeNodes, selectSessionType } from "../../store/selectors";
import { ContextMenu } from "../common/Menu";
import { DeleteNodeDialog, type NodeTarget as Target } from "./DeleteNodeDialog";
import { MoveListRow, rowText } from "./MoveListRow";
import { accumulatedTimes } from "./moveTimes";
import { WINDOWED_FROM_ROWS, rowOffsets, rowWindow, scrollToShow } from "./rowWindow";
import { kifuText } from "../../messages/kifuText";

// The rows of the current line: start position, moves, game end. Only a kifu-edit session takes
// clicks and deletions; the branch lists open in every session. With the focus on the list, the
// window's keys move its current row and Delete asks to delete the current move. A long line draws
// only the rows in and near the view, between two spacers that keep the list its whole height.

// Heights for a list not laid out yet (a row, an entry of an open branch list), replaced by the
// drawn rows' own as soon as there are some.
const ROW_HEIGHT = 28;
const BRANCH_HEIGHT = 32;

type Heights = { row: number; branch: number };

// The view's scroll position and height, and the drawn rows' heights, for a windowed list.
function useListView(windowed: boolean) {
  const element = useRef<HTMLDivElement>(null);
  const [view, setView] = useState({ top: 0, height: 0 });
  // The view as last measured, ahead of the state that redraws the rows from it.
  const measured = useRef(view);
  const [heights, setHeights] = useState<Heights>({ row: ROW_HEIGHT, branch: BRANCH_HEIGHT });
  useLayoutEffect(() => {
    const list = element.current;
    if (!list || !windowed) return;
    const measure = () => {
      const now = { top: list.scrollTop, height: list.clientHeight };
      measured.current = now;
      setView((shown) => (shown.top === now.top && shown.height === now.height ? shown : now));
    };
    measure();
    list.addEventListener("scroll", measure, { passive: true });
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(measure);
    observer?.observe(list);
    return () => {
      list.removeEventListener("scroll", measure);
      observer?.disconnect();
    };
  }, [windowed]);
  // A row's height follows the typeface and the zoom, which can change at any time: one drawn row
  // and one drawn branch entry are watched, their sizes told once a frame has laid them out. Read
  // from the rows at each drawing, they laid the page out a second time at every step.
  const watcher = useRef<{ observer: ResizeObserver; row: Element | null; branch: Element | null } | null>(null);
  useEffect(() => {
    if (!windowed || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver((entries) => {
      const next: Partial<Heights> = {};
      for (const entry of entries) {
        const height = entry.borderBoxSize?.[0]?.blockSize ?? (entry.target as HTMLElement).offsetHeight;
        if (!height) continue;
        next[entry.target.classList.contains("move-branch") ? "branch" : "row"] = height;
      }
      setHeights((known) =>
        (next.row ?? known.row) === known.row && (next.branch ?? known.branch) === known.branch ? known : { ...known, ...next },
      );
    });
    watcher.current = { observer, row: null, branch: null };
    return () => {
      observer.disconnect();
      watcher.current = null;
    };
  }, [windowed]);
  // Every drawing: a watched row scrolled out of the window is replaced by one drawn now.
  useEffect(() => {
    const list = element.current;
    const watched = watcher.current;
    if (!list || !watched) return;
    for (const kind of ["row", "branch"] as const) {
      if (watched[kind]?.isConnected) continue;
      if (watched[kind]) watched.observer.unobserve(watched[kind]);
      watched[kind] = list.querySelector(kind === "row" ? ".move-row" : ".move-branch");
      if (watched[kind]) watched.observer.observe(watched[kind]);
    }
  });
  return { element, view, measured, heights };
}

export function MoveList() {
  const moveList = useStore(appStore, selectMoveList);
  const nodes = useStore(appStore, selectMoveTreeNodes);
  const sessionType = useStore(appStore, selectSessionType);
  const [openBranches, setOpenBranches] = useState<ReadonlySet<string>>(new Set());
  const [menu, setMenu] = useState<{ at: { x: number; y: number }; target: Target } | null>(null);
  const [confirm, setConfirm] = useState<Target | null>(null);
  const items = moveList?.items;
  const accumulated = useMemo(() => accumulatedTimes(items ?? []), [items]);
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
  const windowed = (items?.length ?? 0) >= WINDOWED_FROM_ROWS;
  const { element, view, measured, heights } = useListView(windowed);
  const offsets = useMemo(
    () =>
      windowed && items
        ? rowOffsets(
            items.length,
            // With no branch list open every row is as high: a long line's items are not read.
            openBranches.size === 0
              ? () => heights.row
              : (i) => {
                  const open = openBranches.has(items[i].node_id);
                  return heights.row + (open ? items[i].sibling_ids.length * heights.branch : 0);
                },
          )
        : null,
    [windowed, items, openBranches, heights],
  );
  const currentIndex = Number(moveList?.current_index ?? 0);
  // The list scrolls the current row into view. A long list knows where its rows stand and where it
  // is scrolled (measured when it became long, then at its scroll events and resizes), so a step
  // reads no layout: reading the list's scroll position or a row's box at each step laid the page
  // out before the frame did. A short list has all its rows on the page and lets the current one
  // scroll itself into view.
  useEffect(() => {
    const list = element.current;
    if (!list) return;
    if (!offsets) {
      list.querySelector<HTMLElement>(".move-row[data-current]")?.scrollIntoView?.({ block: "nearest" });
      return;
    }
    if (currentIndex >= offsets.length - 1) return;
    const top = scrollToShow(offsets, currentIndex, measured.current.top, measured.current.height);
    if (top !== null) list.scrollTop = top;
  }, [element, measured, offsets, currentIndex]);
  if (!moveList || !items) return null;
  const interactive = sessionType === "KifuEdit";
  const { first, last } = offsets ? rowWindow(offsets, view.top, view.height) : { first: 0, last: items.length - 1 };
  const drawn = first === 0 && last === items.length - 1 ? items : items.slice(first, last + 1);
  return (
    <div
      ref={element}
      className="move-list"
      data-testid="move-list"
      data-scroll-navigation-ignore=""
      role="table"
      aria-label={kifuText.record}
      tabIndex={0}
      onKeyDown={(event) => {
        if (event.key !== "Delete" || !interactive || currentIndex <= 0 || currentIndex >= items.length) return;
        event.preventDefault();
        const item = items[currentIndex]!;
        setConfirm({ nodeId: item.node_id, text: rowText(nodes, item.node_id, currentIndex) });
      }}
      aria-rowcount={items.length}
    >
      {offsets && <div className="move-list-spacer" style={{ height: offsets[first] }} />}
      {drawn.map((item, at) => {
        const index = first + at;
        return (
          <MoveListRow
            key={item.node_id}
            item={item}
            index={index}
            nodes={nodes}
            accumulated={accumulated(index)}
            current={index === currentIndex}
            interactive={interactive}
            deletable={interactive && index > 0}
            branchesOpen={openBranches.has(item.node_id)}
            onToggleBranches={toggle}
            onMenu={onMenu}
          />
        );
      })}
      {offsets && <div className="move-list-spacer" style={{ height: offsets[items.length] - offsets[last + 1] }} />}
      <div className="move-list-end" />
      <ContextMenu
        at={menu?.at ?? null}
        onClose={closeMenu}
        entries={[
          {
            kind: "item",
            label: kifuText.remove,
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
