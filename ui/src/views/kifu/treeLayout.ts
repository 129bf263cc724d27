import type { DiagramDirection, MoveTreeSnapshot } from "../../generated/commands";
import { kifuText } from "../../messages/kifuText";

// The move-tree diagram's geometry: a tidy tree (Reingold–Tilford in the linear-time form of
// Buchheim, Jünger and Leipert) with a fixed slot per node, the cards placed from it, the key that
// says when the tree's shape changed, and the viewport maths (centring, zoom steps, fit).

export const CARD_WIDTH = 85;
export const DEFAULT_CARD_HEIGHT = 30;
export const ZOOM_MIN = 0.1;
export const ZOOM_MAX = 2;
export const ZOOM_STEP = 1.2;
export const FIT_PADDING = 0.1;

type Slot = { breadth: number; depth: number };
const slots: Record<DiagramDirection, Slot> = {
  vertical: { breadth: 100, depth: 60 },
  horizontal: { breadth: 50, depth: 120 },
};
export const slotOf = (direction: DiagramDirection): Slot => slots[direction];

export interface DiagramNodeData {
  label: string;
  nodeId: string;
  isStart: boolean;
  direction: DiagramDirection;
  comment: string | null;
  deletable: boolean;
}
export interface DiagramNode {
  id: string;
  type: "moveNode";
  position: { x: number; y: number };
  data: DiagramNodeData;
}
export interface DiagramEdge {
  id: string;
  source: string;
  target: string;
}
export type Viewport = { x: number; y: number; zoom: number };

// Changes exactly when a card appears or goes, moves in the tree, or gains or loses its comment
// mark: a comment whose text is edited keeps the layout.
export function structureKey(tree: Pick<MoveTreeSnapshot, "root_id" | "nodes">): string {
  const parts = [tree.root_id];
  for (const [id, node] of Object.entries(tree.nodes)) {
    parts.push(`${id}>${node.children.join(".")}|${node.comment ? 1 : 0}`);
  }
  return parts.join(";");
}

interface TidyNode {
  id: string;
  text: string | null;
  comment: string | null;
  parent: TidyNode | null;
  children: TidyNode[];
  index: number;
  level: number;
  prelim: number;
  mod: number;
  change: number;
  shift: number;
  thread: TidyNode | null;
  ancestor: TidyNode;
  x: number;
}

function tidyNode(id: string, text: string | null, comment: string | null, parent: TidyNode | null, index: number): TidyNode {
  const node = {
    id,
    text,
    comment,
    parent,
    children: [],
    index,
    level: parent ? parent.level + 1 : 0,
    prelim: 0,
    mod: 0,
    change: 0,
    shift: 0,
    thread: null,
    x: 0,
  } as unknown as TidyNode;
  node.ancestor = node;
  return node;
}

// The tree data from the root; a child id missing from the map becomes a childless entry without
// text or comment. Built without recursion: a long game is a chain thousands of nodes deep.
function buildTree(tree: MoveTreeSnapshot): { root: TidyNode; order: TidyNode[] } {
  const rootSource = tree.nodes[tree.root_id];
  const root = tidyNode(tree.root_id, rootSource?.move_text ?? null, rootSource?.comment ?? null, null, 0);
  const order: TidyNode[] = [];
  const pending = [root];
  const seen = new Set<string>([root.id]);
  while (pending.length > 0) {
    const node = pending.pop()!;
    order.push(node);
    const source = tree.nodes[node.id];
    for (const childId of source?.children ?? []) {
      if (seen.has(childId)) continue;
      seen.add(childId);
      const child = tree.nodes[childId];
      node.children.push(tidyNode(childId, child?.move_text ?? null, child?.comment ?? null, node, node.children.length));
    }
    for (let i = node.children.length - 1; i >= 0; --i) pending.push(node.children[i]);
  }
  return { root, order };
}

const separation = (a: TidyNode, b: TidyNode) => (a.parent === b.parent ? 1 : 1.2);
const nextLeft = (v: TidyNode) => (v.children.length > 0 ? v.children[0] : v.thread);
const nextRight = (v: TidyNode) => (v.children.length > 0 ? v.children[v.children.length - 1] : v.thread);
const leftSibling = (v: TidyNode) => (v.parent && v.index > 0 ? v.parent.children[v.index - 1] : null);

function moveSubtree(wm: TidyNode, wp: TidyNode, shift: number) {
  const change = shift / (wp.index - wm.index);
  wp.change -= change;
  wp.shift += shift;
  wm.change += change;
  wp.prelim += shift;
  wp.mod += shift;
}

function executeShifts(v: TidyNode) {
  let shift = 0;
  let change = 0;
  for (let i = v.children.length - 1; i >= 0; --i) {
    const w = v.children[i];
    w.prelim += shift;
    w.mod += shift;
    change += w.change;
    shift += w.shift + change;
  }
}

function greatestDistinctAncestor(vim: TidyNode, v: TidyNode, defaultAncestor: TidyNode): TidyNode {
  return vim.ancestor.parent === v.parent ? vim.ancestor : defaultAncestor;
}

// Pushes the subtree of `v` right until it clears the subtrees of its left siblings, contour by
// contour, and threads the shorter contour on to the longer one.
function apportion(v: TidyNode, defaultAncestor: TidyNode): TidyNode {
  const w = leftSibling(v);
  if (!w) return defaultAncestor;
  let vip: TidyNode = v;
  let vop: TidyNode = v;
  let vim: TidyNode = w;
  let vom: TidyNode = v.parent!.children[0];
  let sip = vip.mod;
  let sop = vop.mod;
  let sim = vim.mod;
  let som = vom.mod;
  let right = nextRight(vim);
  let left = nextLeft(vip);
  while (right && left) {
    vim = right;
    vip = left;
    vom = nextLeft(vom)!;
    vop = nextRight(vop)!;
    vop.ancestor = v;
    const shift = vim.prelim + sim - (vip.prelim + sip) + separation(vim, vip);
    if (shift > 0) {
      moveSubtree(greatestDistinctAncestor(vim, v, defaultAncestor), v, shift);
      sip += shift;
      sop += shift;
    }
    sim += vim.mod;
    sip += vip.mod;
    som += vom.mod;
    sop += vop.mod;
    right = nextRight(vim);
    left = nextLeft(vip);
  }
  if (right && !nextRight(vop)) {
    vop.thread = right;
    vop.mod += sim - sop;
  }
  if (left && !nextLeft(vom)) {
    vom.thread = left;
    vom.mod += sip - som;
    defaultAncestor = v;
  }
  return defaultAncestor;
}

// Positions in slot units: the first walk bottom-up (children before their parent, siblings in
// order), then the second walk top-down adding the modifiers. The root ends at 0.
function tidyLayout(root: TidyNode, order: TidyNode[]) {
  const defaultAncestors = new Map<TidyNode, TidyNode>();
  const finish = (v: TidyNode) => {
    const w = leftSibling(v);
    if (v.children.length > 0) {
      executeShifts(v);
      const midpoint = (v.children[0].prelim + v.children[v.children.length - 1].prelim) / 2;
      if (w) {
        v.prelim = w.prelim + separation(w, v);
        v.mod = v.prelim - midpoint;
      } else {
        v.prelim = midpoint;
      }
    } else {
      v.prelim = w ? w.prelim + separation(w, v) : 0;
    }
    const parent = v.parent;
    if (parent) defaultAncestors.set(parent, apportion(v, defaultAncestors.get(parent) ?? parent.children[0]));
  };
  // `order` is pre-order (each node before its children, children in order); finishing a node
  // after all of its subtree and before its right sibling's subtree is the recursion's order.
  const stack: { node: TidyNode; next: number }[] = [{ node: root, next: 0 }];
  while (stack.length > 0) {
    const frame = stack[stack.length - 1];
    if (frame.next < frame.node.children.length) {
      stack.push({ node: frame.node.children[frame.next++], next: 0 });
    } else {
      stack.pop();
      finish(frame.node);
    }
  }
  const offsets = new Map<TidyNode, number>([[root, -root.prelim]]);
  for (const v of order) {
    const m = offsets.get(v)!;
    v.x = v.prelim + m;
    for (const child of v.children) offsets.set(child, m + v.mod);
  }
}

export function layoutMoveTree(
  tree: MoveTreeSnapshot | null | undefined,
  direction: DiagramDirection,
  deletableSession = false,
): { nodes: DiagramNode[]; edges: DiagramEdge[] } {
  if (!tree) return { nodes: [], edges: [] };
  const { root, order } = buildTree(tree);
  tidyLayout(root, order);
  const slot = slotOf(direction);
  const nodes: DiagramNode[] = [];
  const edges: DiagramEdge[] = [];
  for (const v of order) {
    const breadth = v.x * slot.breadth;
    const depth = v.level * slot.depth;
    const isStart = v.text === null;
    nodes.push({
      id: v.id,
      type: "moveNode",
      position: direction === "vertical" ? { x: breadth - 40, y: depth } : { x: depth, y: breadth - 15 },
      data: {
        label: isStart ? kifuText.treeStart : v.text!,
        nodeId: v.id,
        isStart,
        direction,
        comment: v.comment,
        deletable: deletableSession && !isStart,
      },
    });
    for (const child of v.children) edges.push({ id: `${v.id}-${child.id}`, source: v.id, target: child.id });
  }
  return { nodes, edges };
}

export function anchorPoint(width: number, height: number, direction: DiagramDirection) {
  return direction === "vertical" ? { x: width / 2, y: height / 3 } : { x: 0.6 * width, y: height / 2 };
}

export function centerOnNode(
  node: Pick<DiagramNode, "position"> & { height?: number },
  width: number,
  height: number,
  zoom: number,
  direction: DiagramDirection,
): Viewport {
  const anchor = anchorPoint(width, height, direction);
  const cx = node.position.x + CARD_WIDTH / 2;
  const cy = node.position.y + (node.height ?? DEFAULT_CARD_HEIGHT) / 2;
  return { x: anchor.x - cx * zoom, y: anchor.y - cy * zoom, zoom };
}

export function clampZoom(zoom: number): number {
  if (!Number.isFinite(zoom) || zoom <= 0) return 1;
  return Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, zoom));
}
export const zoomIn = (zoom: number) => clampZoom(zoom * ZOOM_STEP);
export const zoomOut = (zoom: number) => clampZoom(zoom / ZOOM_STEP);

// The zoom that keeps the point (px, py) of the view where it is.
export function zoomAround(view: Viewport, zoom: number, px: number, py: number): Viewport {
  const next = clampZoom(zoom);
  const scale = next / view.zoom;
  return { x: px - (px - view.x) * scale, y: py - (py - view.y) * scale, zoom: next };
}

// Every card in view with 10 % padding on each side, within the zoom limits.
export function fitView(
  nodes: readonly (Pick<DiagramNode, "position"> & { height?: number })[],
  width: number,
  height: number,
): Viewport | null {
  if (nodes.length === 0 || width <= 0 || height <= 0) return null;
  let left = Infinity;
  let top = Infinity;
  let right = -Infinity;
  let bottom = -Infinity;
  for (const n of nodes) {
    left = Math.min(left, n.position.x);
    top = Math.min(top, n.position.y);
    right = Math.max(right, n.position.x + CARD_WIDTH);
    bottom = Math.max(bottom, n.position.y + (n.height ?? DEFAULT_CARD_HEIGHT));
  }
  const scale = 1 + 2 * FIT_PADDING;
  const zoom = clampZoom(Math.min(width / ((right - left) * scale), height / ((bottom - top) * scale)));
  return { x: width / 2 - ((left + right) / 2) * zoom, y: height / 2 - ((top + bottom) / 2) * zoom, zoom };
}
