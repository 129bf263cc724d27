// @vitest-environment happy-dom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { appStore } from "../../store/appStore";
import { loadRecord, mount } from "./domTestKit";
import { assignProfileColors, profileColorPalette, type Analyses } from "./graphData";
import { listItem, played, reviewed, tree } from "./testTrees";

vi.mock("../../bridge", () => ({ invoke: () => Promise.resolve(null), listen: () => () => undefined }));
const { EvaluationGraph } = await import("./EvaluationGraph");

const points = Array.from({ length: 11 }, (_, index) => ({ nodeId: `n${index}`, index }));
const analyses: Analyses = {
  n1: reviewed("A", [3500, "CpExact"]),
  n2: reviewed("A", [-100, "CpExact"]),
  n5: reviewed("B", [200, "CpExact"]),
  n7: played([300, "CpExact"], "none"),
  n9: played("none", [-250, "CpExact"]),
};
const colours = assignProfileColors(["A", "B"], new Map());

let view: ReturnType<typeof mount>;
function load(session: "KifuEdit" | "Game" = "KifuEdit") {
  loadRecord({ tree: tree([]), list: { items: [listItem("root", 1)], current_index: 0 }, session });
}
afterEach(() => {
  view?.unmount();
  vi.restoreAllMocks();
});

describe("the evaluation graph's states", () => {
  it("asks for a record without points and hides itself in a game that hides evaluations", () => {
    load();
    view = mount(<EvaluationGraph points={[]} analyses={{}} currentProfile={null} colours={colours} currentIndex={0} />);
    expect(view.host.textContent).toBe("棋譜を開いてください");
    view.unmount();
    load("Game");
    act(() => appStore.getState().setEvalDisplayVisible(false));
    view = mount(<EvaluationGraph points={points} analyses={analyses} currentProfile={null} colours={colours} currentIndex={0} />);
    expect(view.host.textContent).toBe("評価値は非表示です");
    act(() => appStore.getState().setEvalDisplayVisible(true));
  });
});

describe("the chart", () => {
  beforeEach(() => {
    // A 555 × 200 panel: 0.98 × 555 − 55 = 488.9 px of plot from x = 45.
    vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(555);
    vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(200);
    load();
  });

  it("draws the other profiles first, the current one last and opaque, then each game range's two sides", () => {
    view = mount(<EvaluationGraph points={points} analyses={analyses} currentProfile="A" colours={colours} currentIndex={3} />);
    const series = [...view.host.querySelectorAll<SVGGElement>("[data-series]")];
    expect(series.map((s) => s.dataset.series)).toEqual(["review_B", "review_A", "game_black_0", "game_white_0"]);
    expect(series.map((s) => s.getAttribute("opacity"))).toEqual(["0.3", "1", "1", "1"]);
    expect(series[1].querySelector("path")!.getAttribute("stroke")).toBe(profileColorPalette[0]);
    // A's two neighbouring values are one run: one move and one line, a dot at each end.
    expect(series[1].querySelector("path")!.getAttribute("d")!.match(/[ML]/g)).toEqual(["M", "L"]);
    expect(series[1].querySelectorAll("circle")).toHaveLength(2);
    const labels = [...view.host.querySelectorAll(".graph-label")].map((l) => l.textContent);
    expect(labels).toEqual(["-2k", "0", "+2k", "0", "10"]);
  });

  it("leaves out a round tick's label that would print over the last one", () => {
    const long = Array.from({ length: 105 }, (_, index) => ({ nodeId: `n${index}`, index }));
    view = mount(<EvaluationGraph points={long} analyses={{}} currentProfile={null} colours={colours} currentIndex={0} />);
    const labels = [...view.host.querySelectorAll(".graph-label")].map((l) => l.textContent).slice(3);
    expect(labels).toEqual(["0", "10", "20", "30", "40", "50", "60", "70", "80", "90", "104"]);
  });

  it("says why a record without analyses has no line, and says nothing once one has", () => {
    const note = () => view.host.querySelector("[data-testid=graph-empty-note]")?.textContent ?? null;
    view = mount(<EvaluationGraph points={points} analyses={{}} currentProfile={null} colours={colours} currentIndex={0} />);
    expect(note()).toBe("評価値がありません（検討・解析・対局の思考があると表示されます）");
    view.unmount();
    view = mount(<EvaluationGraph points={points} analyses={analyses} currentProfile="A" colours={colours} currentIndex={0} />);
    expect(note()).toBeNull();
  });

  it("labels fewer moves as the record grows, so that no two labels run together", () => {
    const long = Array.from({ length: 301 }, (_, index) => ({ nodeId: `n${index}`, index }));
    view = mount(<EvaluationGraph points={long} analyses={{}} currentProfile={null} colours={colours} currentIndex={0} />);
    const labels = [...view.host.querySelectorAll(".graph-label")].map((l) => l.textContent).slice(3);
    expect(labels).toEqual(["0", "20", "40", "60", "80", "100", "120", "140", "160", "180", "200", "220", "240", "260", "280", "300"]);
  });

  it("moves to the point under a click", () => {
    const clicked: [number, string][] = [];
    view = mount(
      <EvaluationGraph points={points} analyses={analyses} currentProfile="A" colours={colours} currentIndex={0} onPointClick={(i, id) => clicked.push([i, id])} />,
    );
    const chart = view.host.querySelector("svg")!;
    for (const x of [45, 45 + 244, 2000]) act(() => chart.dispatchEvent(new MouseEvent("click", { bubbles: true, clientX: x })));
    expect(clicked).toEqual([
      [0, "n0"],
      [5, "n5"],
      [10, "n10"],
    ]);
  });

  it("shows a point's evaluation with its unclamped value, and nothing where there is no analysis", () => {
    view = mount(<EvaluationGraph points={points} analyses={analyses} currentProfile="A" colours={colours} currentIndex={0} />);
    const chart = view.host.querySelector("svg")!;
    const hoverAt = (index: number) =>
      act(() => chart.dispatchEvent(new PointerEvent("pointermove", { bubbles: true, clientX: 45 + (index / 10) * 488.9 })));
    hoverAt(1);
    const tooltip = () => view.host.querySelector("[role=tooltip]");
    expect([...tooltip()!.children].map((c) => c.textContent)).toEqual(["1手目", "A", "先手勝勢(+3500)"]);
    hoverAt(7);
    expect(tooltip()!.textContent).toBe("7手目☗ 先手エンジン先手有利(+300)");
    hoverAt(4);
    expect(tooltip()).toBeNull();
  });
});
