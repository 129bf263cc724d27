import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { useStore } from "zustand";
import { commands, type DiagramDirection, type MoveTreeSnapshot } from "../../generated/commands";
import { appStore } from "../../store/appStore";
import { selectMoveTree, selectSessionType } from "../../store/selectors";
import { ContextMenu } from "../common/Menu";
import { DeleteNodeDialog, type NodeTarget as Target } from "./DeleteNodeDialog";
import { ArrowDownFromLine, ArrowRightFromLine, Maximise, Minus, Plus } from "./KifuIcons";
import { MoveTreeNodeCard, cardHeight } from "./MoveTreeNodeCard";
import { navigateTo } from "./navigation";
import {
  CARD_WIDTH,
  DEFAULT_CARD_HEIGHT,
  centerOnNode,
  clampZoom,
  fitView,
  layoutMoveTree,
  structureKey,
  zoomAround,
  zoomIn,
  zoomOut,
  type DiagramEdge,
  type DiagramNode,
  type Viewport,
} from "./treeLayout";
import { kifuText } from "../../messages/kifuText";

// The whole tree of the record that holds the current position, one card per node, panned by
// dragging the background and zoomed by the wheel or the buttons. The current card is kept in view;
// the direction and the zoom are layout preferences, read when the diagram is created.

const CENTRE_DELAY_MS = 50;
const DEFAULT_ZOOM = 1;
const CENTRE_ANIMATION_MS = 200;
const ZOOM_SETTLE_MS = 200;


// Cards this far (in diagram pixels) outside the view are still drawn, so a pan shows no gap.
const CULL_MARGIN = 300;

// Straight lines from each parent's outgoing side to the child's incoming side.
function edgePath(edges: readonly DiagramEdge[], byId: ReadonlyMap<string, DiagramNode>, heights: ReadonlyMap<string, number>, direction: DiagramDirection) {
  let d = "";
  for (const edge of edges) {
    const from = byId.get(edge.source);
    const to = byId.get(edge.target);
    if (!from || !to) continue;
    const fromHeight = heights.get(from.id) ?? DEFAULT_CARD_HEIGHT;
    const toHeight = heights.get(to.id) ?? DEFAULT_CARD_HEIGHT;
    if (direction === "vertical") {
      d += `M${from.position.x + CARD_WIDTH / 2} ${from.position.y + fromHeight}L${to.position.x + CARD_WIDTH / 2} ${to.position.y}`;
    } else {
      d += `M${from.position.x + CARD_WIDTH} ${from.position.y + fromHeight / 2}L${to.position.x} ${to.position.y + toHeight / 2}`;
    }
  }
  return d;
}

// A layout's cards by their top edge, each card's place in the layout, and the lines that touch each
// card: what is in view is then found at each step (the view follows the current card) without going
// through all of a long record's thousands of cards and lines.
type LayoutIndex = { byTop: readonly DiagramNode[]; order: ReadonlyMap<string, number>; lines: ReadonlyMap<string, number[]> };

function indexLayout(layout: { nodes: readonly DiagramNode[]; edges: readonly DiagramEdge[] }): LayoutIndex {
  const order = new Map(layout.nodes.map((node, i) => [node.id, i]));
  const lines = new Map<string, number[]>();
  layout.edges.forEach((edge, i) => {
    for (const end of [edge.source, edge.target]) {
      const touching = lines.get(end);
      if (touching) touching.push(i);
      else lines.set(end, [i]);
    }
  });
  return { byTop: [...layout.nodes].sort((a, b) => a.position.y - b.position.y), order, lines };
}

// Only the cards in and near the view are drawn: a long game has thousands. A view without a size
// (not laid out yet) shows none. The cards come in the layout's order.
function visibleCards(index: LayoutIndex, view: Viewport, area: { width: number; height: number }) {
  if (area.width === 0 || area.height === 0) return [];
  const left = -view.x / view.zoom - CULL_MARGIN;
  const top = -view.y / view.zoom - CULL_MARGIN;
  const right = (area.width - view.x) / view.zoom + CULL_MARGIN;
  const bottom = (area.height - view.y) / view.zoom + CULL_MARGIN;
  const { byTop } = index;
  // The first card whose bottom (a card is at most 60 high) reaches the view's top.
  let low = 0;
  let high = byTop.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (byTop[middle].position.y + 60 >= top) high = middle;
    else low = middle + 1;
  }
  const shown: DiagramNode[] = [];
  for (let i = low; i < byTop.length && byTop[i].position.y <= bottom; i++) {
    const n = byTop[i];
    if (n.position.x + CARD_WIDTH >= left && n.position.x <= right) shown.push(n);
  }
  return shown.sort((a, b) => index.order.get(a.id)! - index.order.get(b.id)!);
}

// The lines that touch a drawn card, in the layout's order: a line spans one slot, far less than the
// margin around the view.
function visibleEdges(edges: readonly DiagramEdge[], index: LayoutIndex, cards: readonly DiagramNode[]) {
  const drawn = new Set<number>();
  for (const card of cards) for (const line of index.lines.get(card.id) ?? []) drawn.add(line);
  return [...drawn].sort((a, b) => a - b).map((line) => edges[line]);
}

export function MoveTreeDiagram() {
  const tree = useStore(appStore, selectMoveTree);
  const sessionType = useStore(appStore, selectSessionType);
  if (!tree || !tree.nodes || !tree.root_id) return <div className="kifu-empty">{kifuText.openRecord}</div>;
  return <DiagramView tree={tree} deletable={sessionType === "KifuEdit"} clickable={sessionType === "KifuEdit" || sessionType === null} />;
}

function DiagramView({ tree, deletable, clickable }: { tree: MoveTreeSnapshot; deletable: boolean; clickable: boolean }) {
  const stored = useRef(appStore.getState().snapshot?.layout_prefs).current;
  const [direction, setDirection] = useState<DiagramDirection>(stored?.diagram_direction ?? "vertical");
  const [view, setView] = useState<Viewport>({ x: 0, y: 0, zoom: clampZoom(stored?.diagram_zoom ?? 1) });
  const [animated, setAnimated] = useState(false);
  const [menu, setMenu] = useState<{ at: { x: number; y: number }; target: Target } | null>(null);
  const [confirm, setConfirm] = useState<Target | null>(null);
  const area = useRef<HTMLDivElement>(null);
  const size = useRef({ width: 0, height: 0 });
  const [areaSize, setAreaSize] = useState(size.current);
  const viewRef = useRef(view);
  viewRef.current = view;
  const lastWrittenZoom = useRef(view.zoom);

  // The store keeps the nodes object while the record is unchanged, so a step costs no key.
  const key = useMemo(() => structureKey(tree), [tree.root_id, tree.nodes]);
  // Laid out again only when the shape, the direction or the deletability changes: a step only moves
  // the current mark, which the cards take from the tree itself.
  // eslint-disable-next-line react-hooks/exhaustive-deps -- the key stands for the tree's shape
  const layout = useMemo(() => layoutMoveTree(tree, direction, deletable), [key, direction, deletable]);
  const byId = useMemo(() => new Map(layout.nodes.map((n) => [n.id, n])), [layout]);
  const layoutIndex = useMemo(() => indexLayout(layout), [layout]);
  const heights = useMemo(() => new Map(layout.nodes.map((n) => [n.id, cardHeight(n.data.label)])), [layout]);
  const latest = useRef({ layout, byId, direction, heights, tree });
  latest.current = { layout, byId, direction, heights, tree };

  // Every movement's end: a new zoom is stored and sent.
  const settle = useCallback((next: Viewport) => {
    if (next.zoom === lastWrittenZoom.current) return;
    lastWrittenZoom.current = next.zoom;
    appStore.getState().updateLayoutPrefs({ diagram_zoom: next.zoom });
    void commands.updateDiagramZoom(next.zoom).catch(() => undefined);
  }, []);
  const move = useCallback(
    (next: Viewport, animate: boolean) => {
      setAnimated(animate);
      setView(next);
      settle(next);
    },
    [settle],
  );

  const centre = useCallback(
    (animate: boolean, zoomWanted?: number) => {
      const { width, height } = size.current;
      const { byId: nodes, direction: dir, heights: measured, tree: t } = latest.current;
      const node = nodes.get(t.current_id);
      if (width === 0 || height === 0 || !node) return;
      const current = zoomWanted ?? viewRef.current.zoom;
      const zoom = current > 0.05 ? current : 1;
      move(centerOnNode({ position: node.position, height: measured.get(node.id) }, width, height, zoom, dir), animate);
    },
    [move],
  );
  const fitAll = useCallback(() => {
    const { layout: laidOut, heights: measured } = latest.current;
    const next = fitView(
      laidOut.nodes.map((n) => ({ position: n.position, height: measured.get(n.id) })),
      size.current.width,
      size.current.height,
    );
    if (next) move(next, true);
  }, [move]);

  // A new layout is centred on the current card. After a change of direction the whole tree is
  // fitted instead, since the old zoom was chosen for the other shape; another record starts again
  // at the plain zoom, since a zoom fitted to the last record's tree says nothing about this one's.
  const fitAfterLayout = useRef(false);
  const zoomReset = useRef(false);
  const shownRecord = useRef(tree.root_id);
  useEffect(() => {
    if (shownRecord.current !== tree.root_id) zoomReset.current = true;
    shownRecord.current = tree.root_id;
    const timer = setTimeout(() => {
      if (fitAfterLayout.current) fitAll();
      else centre(true, zoomReset.current ? DEFAULT_ZOOM : undefined);
      fitAfterLayout.current = false;
      zoomReset.current = false;
    }, CENTRE_DELAY_MS);
    return () => clearTimeout(timer);
  }, [layout, tree.current_id, centre, fitAll, tree.root_id]);

  useLayoutEffect(() => {
    const element = area.current;
    if (!element) return;
    const measure = () => {
      const next = { width: element.clientWidth, height: element.clientHeight };
      if (next.width === size.current.width && next.height === size.current.height) return;
      size.current = next;
      setAreaSize(next);
      centre(false);
    };
    measure();
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(measure);
    observer?.observe(element);
    return () => observer?.disconnect();
  }, [centre]);

  // The wheel zooms the diagram around the pointer and never steps through the moves.
  useEffect(() => {
    const element = area.current;
    if (!element) return;
    let timer: ReturnType<typeof setTimeout> | null = null;
    const onWheel = (event: WheelEvent) => {
      event.preventDefault();
      const box = element.getBoundingClientRect();
      const current = viewRef.current;
      const factor = Math.exp(-event.deltaY * 0.002);
      const next = zoomAround(current, current.zoom * factor, event.clientX - box.left, event.clientY - box.top);
      setAnimated(false);
      setView(next);
      if (timer) clearTimeout(timer);
      timer = setTimeout(() => settle(viewRef.current), ZOOM_SETTLE_MS);
    };
    element.addEventListener("wheel", onWheel, { passive: false });
    return () => {
      element.removeEventListener("wheel", onWheel);
      if (timer) clearTimeout(timer);
    };
  }, [settle]);

  const onPointerDown = (event: React.PointerEvent<HTMLDivElement>) => {
    if (event.button !== 0) return;
    const element = event.currentTarget;
    element.setPointerCapture?.(event.pointerId);
    const start = { x: event.clientX, y: event.clientY, view: viewRef.current };
    const drag = (e: PointerEvent) => {
      setAnimated(false);
      setView({ ...start.view, x: start.view.x + e.clientX - start.x, y: start.view.y + e.clientY - start.y });
    };
    const up = () => {
      element.removeEventListener("pointermove", drag);
      element.removeEventListener("pointerup", up);
      element.removeEventListener("pointercancel", up);
      settle(viewRef.current);
    };
    element.addEventListener("pointermove", drag);
    element.addEventListener("pointerup", up);
    element.addEventListener("pointercancel", up);
  };

  const onCardClick = useCallback(
    (nodeId: string) => {
      if (!clickable) return;
      const t = latest.current.tree;
      const stepBack = t.nodes[nodeId]?.children.includes(t.current_id) ?? false;
      void navigateTo(nodeId, stepBack ? "Natural" : "AlwaysForward", "Failed to navigate to node");
    },
    [clickable],
  );
  const onMenu = useCallback((at: { x: number; y: number }, target: Target) => setMenu({ at, target }), []);
  const closeMenu = useCallback(() => setMenu(null), []);
  const closeConfirm = useCallback(() => setConfirm(null), []);

  const flip = () => {
    const next: DiagramDirection = direction === "vertical" ? "horizontal" : "vertical";
    fitAfterLayout.current = true;
    setDirection(next);
    appStore.getState().updateLayoutPrefs({ diagram_direction: next });
    void commands.updateDiagramDirection(next).catch(() => undefined);
  };
  const zoomBy = (change: (zoom: number) => number) => {
    const { width, height } = size.current;
    move(zoomAround(view, change(view.zoom), width / 2, height / 2), true);
  };

  const cards = visibleCards(layoutIndex, view, areaSize);
  const path = edgePath(visibleEdges(layout.edges, layoutIndex, cards), byId, heights, direction);
  const dots = 16 * view.zoom;
  return (
    <>
    <div
      ref={area}
      className="tree-diagram"
      data-testid="move-tree-diagram"
      data-direction={direction}
      data-zoom={view.zoom}
      data-scroll-navigation-ignore=""
      // Dots closer than 6 px would read as a grey wash: far out the background stays plain.
      style={{
        backgroundSize: `${dots}px ${dots}px`,
        backgroundPosition: `${view.x}px ${view.y}px`,
        backgroundImage: dots < 6 ? "none" : undefined,
      }}
      onPointerDown={onPointerDown}
    >
      <div
        className="tree-viewport"
        data-animated={animated ? "" : undefined}
        style={{
          transform: `translate(${view.x}px, ${view.y}px) scale(${view.zoom})`,
          transitionDuration: animated ? `${CENTRE_ANIMATION_MS}ms` : "0ms",
        }}
      >
        <svg className="tree-edges" aria-hidden="true">
          <path d={path} />
        </svg>
        {cards.map((node) => (
          <MoveTreeNodeCard
            key={node.id}
            node={node}
            current={node.id === tree.current_id}
            comment={tree.nodes[node.id]?.comment ?? null}
            onClick={onCardClick}
            onMenu={onMenu}
          />
        ))}
      </div>
      <div className="tree-controls" onPointerDown={(event) => event.stopPropagation()}>
        <button type="button" title={kifuText.zoomIn} aria-label={kifuText.zoomIn} onClick={() => zoomBy(zoomIn)}>
          <Plus size={12} />
        </button>
        <button type="button" title={kifuText.zoomOut} aria-label={kifuText.zoomOut} onClick={() => zoomBy(zoomOut)}>
          <Minus size={12} />
        </button>
        <button type="button" title={kifuText.fitAll} aria-label={kifuText.fitAll} onClick={fitAll}>
          <Maximise size={12} />
        </button>
        {direction === "vertical" ? (
          <button type="button" title={kifuText.toHorizontal} aria-label={kifuText.toHorizontal} onClick={flip}>
            <ArrowRightFromLine size={12} />
          </button>
        ) : (
          <button type="button" title={kifuText.toVertical} aria-label={kifuText.toVertical} onClick={flip}>
            <ArrowDownFromLine size={12} />
          </button>
        )}
      </div>
    </div>
    {/* Outside the pannable area, whose presses start a pan. */}
    <ContextMenu
      at={menu?.at ?? null}
      onClose={closeMenu}
      entries={[{ kind: "item", label: kifuText.remove, destructive: true, onSelect: () => menu && setConfirm(menu.target) }]}
    />
    <DeleteNodeDialog target={confirm} onClose={closeConfirm} />
    </>
  );
}
