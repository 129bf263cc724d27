import { describe, expect, it } from "vitest";
import {
  centerOnNode,
  clampZoom,
  fitView,
  layoutMoveTree,
  structureKey,
  zoomAround,
  zoomIn,
  zoomOut,
  type DiagramNode,
} from "./treeLayout";
import { chain, tree } from "./testTrees";

const positions = (nodes: DiagramNode[]) => Object.fromEntries(nodes.map((n) => [n.id, [n.position.x, n.position.y]]));

describe("the structure key", () => {
  const base = tree(["root: a b", "a: c"], { comments: { c: "よい手" } });
  it("lists the root, then each node's children and comment mark", () => {
    expect(structureKey(base)).toBe("root;root>a.b|0;a>c|0;b>|0;c>|1");
  });
  it.each([
    ["a new child", tree(["root: a b", "a: c d"], { comments: { c: "よい手" } }), true],
    ["the children reordered", tree(["root: b a", "a: c"], { comments: { c: "よい手" } }), true],
    ["a first comment", tree(["root: a b", "a: c"], { comments: { c: "よい手", b: "x" } }), true],
    ["a comment removed", tree(["root: a b", "a: c"]), true],
    ["a comment's text edited", tree(["root: a b", "a: c"], { comments: { c: "悪手" } }), false],
    ["only the current node", tree(["root: a b", "a: c"], { comments: { c: "よい手" }, current: "c" }), false],
  ])("%s changes it: %s", (_, other, changes) => {
    expect(structureKey(other) !== structureKey(base)).toBe(changes);
  });
});

describe("layoutMoveTree", () => {
  it("has nothing without a tree", () => {
    expect(layoutMoveTree(null, "vertical")).toEqual({ nodes: [], edges: [] });
  });

  it("draws a record without moves as one start card at the origin", () => {
    const { nodes, edges } = layoutMoveTree(tree([]), "vertical", true);
    expect(edges).toEqual([]);
    expect(nodes).toHaveLength(1);
    expect(nodes[0].position).toEqual({ x: -40, y: 0 });
    expect(nodes[0].data).toMatchObject({ label: "開始", isStart: true, deletable: false });
  });

  // root → a (main) and b; a → c. Slots 100 × 60 vertically, 50 × 120 horizontally.
  const branched = tree(["root: a b", "a: c"], { current: "c" });
  it.each([
    ["vertical", { root: [-40 + 50, 0], a: [-40, 60], b: [-40 + 100, 60], c: [-40, 120] }],
    ["horizontal", { root: [0, 25 - 15], a: [120, -15], b: [120, 50 - 15], c: [240, -15] }],
  ] as const)("places the cards in the %s direction by their slots", (direction, expected) => {
    const { nodes } = layoutMoveTree(branched, direction);
    // Relative to the root, which sits over the middle of its children; the main line comes first.
    const shifted = positions(nodes);
    const base = shifted.root;
    const rel = (id: string) => [shifted[id][0] - base[0], shifted[id][1] - base[1]];
    const exp = (id: keyof typeof expected) => [expected[id][0] - expected.root[0], expected[id][1] - expected.root[1]];
    for (const id of ["a", "b", "c"] as const) expect(rel(id)).toEqual(exp(id));
  });

  it("keeps the root at breadth 0", () => {
    expect(positions(layoutMoveTree(branched, "vertical").nodes).root).toEqual([-40, 0]);
    expect(positions(layoutMoveTree(branched, "horizontal").nodes).root).toEqual([0, -15]);
  });

  it("keeps siblings 1 slot apart and cousins 1.2 slots apart", () => {
    const siblings = positions(layoutMoveTree(tree(["root: a b c"]), "vertical").nodes);
    expect([siblings.b[0] - siblings.a[0], siblings.c[0] - siblings.b[0]]).toEqual([100, 100]);
    // The cousins c and d push their parents apart as well, each parent staying over its child.
    const cousins = positions(layoutMoveTree(tree(["root: a b", "a: c", "b: d"]), "vertical").nodes);
    expect(cousins.d[0] - cousins.c[0]).toBeCloseTo(120);
    expect(cousins.b[0] - cousins.a[0]).toBeCloseTo(120);
    expect([cousins.c[0], cousins.c[1]]).toEqual([cousins.a[0], 120]);
  });

  it("never lets two cards of one level overlap in a bushy tree", () => {
    const bushy = tree(["root: a b c", "a: a1 a2 a3", "b: b1", "c: c1 c2", "a3: x y z", "c1: p q r s"]);
    const { nodes } = layoutMoveTree(bushy, "vertical");
    const byLevel = new Map<number, number[]>();
    for (const n of nodes) byLevel.set(n.position.y, [...(byLevel.get(n.position.y) ?? []), n.position.x]);
    for (const xs of byLevel.values()) {
      const sorted = [...xs].sort((l, r) => l - r);
      for (let i = 1; i < sorted.length; ++i) expect(sorted[i] - sorted[i - 1]).toBeGreaterThanOrEqual(100 - 1e-9);
    }
  });

  it("labels, comments, deletability and one edge per pair", () => {
    const t = tree(["root: a b"], { current: "b", comments: { a: "注" }, texts: { a: "☗７六歩", b: "☗２六歩" } });
    const { nodes, edges } = layoutMoveTree(t, "vertical", true);
    const a = nodes.find((n) => n.id === "a")!;
    const b = nodes.find((n) => n.id === "b")!;
    expect(a.data).toMatchObject({ label: "☗７六歩", comment: "注", deletable: true, isStart: false });
    expect(b.data).toMatchObject({ label: "☗２六歩", comment: null, deletable: true, isStart: false });
    expect(edges.map((e) => e.id)).toEqual(["root-a", "root-b"]);
    expect(layoutMoveTree(t, "vertical", false).nodes.every((n) => !n.data.deletable)).toBe(true);
  });

  it("draws a child missing from the map as a card without text", () => {
    const t = tree(["root: a"]);
    t.nodes.a.children.push("gone");
    const { nodes } = layoutMoveTree(t, "vertical");
    expect(nodes.map((n) => n.id)).toEqual(["root", "a", "gone"]);
    expect(nodes[2].data).toMatchObject({ isStart: true, comment: null });
  });

  it("lays out a line thousands of moves deep without running out of stack", () => {
    const { nodes } = layoutMoveTree(chain(5000), "vertical");
    expect(nodes).toHaveLength(5001);
    expect(nodes.at(-1)!.position).toEqual({ x: -40, y: 5000 * 60 });
  });
});

describe("the viewport", () => {
  it.each([
    ["vertical", { x: 400 / 2 - (0 + 42.5) * 1.5, y: 300 / 3 - (120 + 15) * 1.5, zoom: 1.5 }],
    ["horizontal", { x: 0.6 * 400 - (0 + 42.5) * 1.5, y: 300 / 2 - (120 + 15) * 1.5, zoom: 1.5 }],
  ] as const)("centres a card on the %s anchor point", (direction, expected) => {
    expect(centerOnNode({ position: { x: 0, y: 120 } }, 400, 300, 1.5, direction)).toEqual(expected);
  });

  it("uses a measured card height", () => {
    expect(centerOnNode({ position: { x: 0, y: 0 }, height: 50 }, 400, 300, 1, "vertical").y).toBe(100 - 25);
  });

  it.each([
    [1, 1.2, 1 / 1.2],
    [1.9, 2, 1.9 / 1.2],
    [2, 2, 2 / 1.2],
    [0.11, 0.132, 0.1],
    [0.1, 0.12, 0.1],
  ])("zoom %s steps in to %s and out to %s", (zoom, zoomedIn, zoomedOut) => {
    expect(zoomIn(zoom)).toBeCloseTo(zoomedIn);
    expect(zoomOut(zoom)).toBeCloseTo(zoomedOut);
  });

  it.each([
    [5, 2],
    [0.01, 0.1],
    [0, 1],
    [Number.NaN, 1],
    [0.7, 0.7],
  ])("clamps zoom %s to %s", (zoom, clamped) => {
    expect(clampZoom(zoom)).toBe(clamped);
  });

  it("zooms around the pointer", () => {
    const next = zoomAround({ x: 0, y: 0, zoom: 1 }, 2, 100, 50);
    expect(next).toEqual({ x: -100, y: -50, zoom: 2 });
  });

  it("fits every card with 10 % padding, within the zoom limits", () => {
    const cards = [{ position: { x: 0, y: 0 } }, { position: { x: 315, y: 170 } }];
    // 400 × 200 of cards in a 480 × 240 view: exactly the padded size at zoom 1.
    expect(fitView(cards, 480, 240)).toEqual({ x: 40, y: 20, zoom: 1 });
    expect(fitView([{ position: { x: 0, y: 0 } }], 10_000, 10_000)!.zoom).toBe(2);
    expect(fitView(layoutMoveTree(chain(3000), "vertical").nodes, 100, 100)!.zoom).toBe(0.1);
    expect(fitView([], 100, 100)).toBeNull();
  });
});
