// @vitest-environment happy-dom
// The record panels' speed on large records (run with `npx vitest bench --run`): the diagram's
// layout and drawing for 2,000 nodes, the graph's rows and drawing for a 500-move line with two
// review series. The aim is under 100 ms for each.
import { act } from "react";
import { bench, describe, vi } from "vitest";
import type { MoveTreeSnapshot, NodeAnalysis } from "../../generated/commands";
import { loadRecord, mount } from "./domTestKit";
import { graphRows } from "./graphData";
import { listItem, reviewed } from "./testTrees";
import { layoutMoveTree } from "./treeLayout";

vi.mock("../../bridge", () => ({ invoke: () => Promise.resolve(null), listen: () => () => undefined }));
const { MoveTreeDiagram } = await import("./MoveTreeDiagram");
const { EvaluationGraph } = await import("./EvaluationGraph");
vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(600);
vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(300);

// A 1,000-move main line with a five-move side line every 5 moves: 2,000 nodes in all.
function bigTree(): MoveTreeSnapshot {
  const nodes: MoveTreeSnapshot["nodes"] = { root: { id: "root", move_text: null, children: [], comment: null } };
  let parent = "root";
  for (let i = 1; i <= 1000; ++i) {
    const id = `m${i}`;
    nodes[id] = { id, move_text: `☗${i}`, children: [], comment: i % 50 === 0 ? "注" : null };
    nodes[parent].children.push(id);
    parent = id;
  }
  let count = 1001;
  for (let i = 1; count < 2000; i += 5) {
    let at = `m${i}`;
    for (let k = 0; k < 5 && count < 2000; ++k, ++count) {
      const id = `v${i}_${k}`;
      nodes[id] = { id, move_text: `☖変${k}`, children: [], comment: null };
      nodes[at].children.push(id);
      at = id;
    }
  }
  return { root_id: "root", nodes, current_id: "m500" };
}

const tree = bigTree();
const points = Array.from({ length: 501 }, (_, index) => ({ nodeId: `n${index}`, index }));
const analyses: Record<string, NodeAnalysis> = Object.fromEntries(
  points.slice(1).map((p) => [p.nodeId, reviewed(p.index < 250 ? "A" : "B", [Math.round(Math.sin(p.index / 20) * 2500), "CpExact"])]),
);
loadRecord({ tree, list: { items: [listItem("root", 1)], current_index: 0 } });

describe("the move-tree diagram, 2,000 nodes", () => {
  bench("layout", () => {
    layoutMoveTree(tree, "vertical", true);
  });
  bench("layout and drawing", () => {
    const view = mount(<MoveTreeDiagram />);
    view.unmount();
  });
});

describe("the evaluation graph, 500 moves and two series", () => {
  bench("rows", () => {
    graphRows(points, analyses);
  });
  bench("rows and drawing", () => {
    const view = mount(
      <EvaluationGraph points={points} analyses={analyses} currentProfile="B" colours={new Map([["A", "#365877"], ["B", "#B03535"]])} currentIndex={250} />,
    );
    act(() => undefined);
    view.unmount();
  });
});
