// @vitest-environment happy-dom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { appStore } from "../../store/appStore";
import { fakeBackend, fire, loadRecord, mount, settle } from "./domTestKit";
import { listItem, reviewed, tree } from "./testTrees";
import { kifuText } from "../../messages/kifuText";

const backend = vi.hoisted(() => ({ current: null as ReturnType<typeof import("./domTestKit").fakeBackend> | null }));
vi.mock("../../bridge", () => ({
  invoke: (cmd: string, args: Record<string, unknown>) => backend.current!.invoke(cmd, args),
  listen: () => () => undefined,
}));
const { KifuSidebar } = await import("./KifuSidebar");

const record = tree(["root: a"], { texts: { a: "☗７六歩" } });
const list = { items: [listItem("root", 1), listItem("a", 2)], current_index: 0 };

let view: ReturnType<typeof mount>;
beforeEach(() => {
  backend.current = fakeBackend();
});
afterEach(() => view?.unmount());

const split = (name: "graph" | "diagram") => view.host.querySelector<HTMLElement>(`[data-testid=${name}-split]`)!;
const titles = () => [...view.host.querySelectorAll(".collapsible-title")].map((t) => t.textContent);
const titleOf = (text: string) => [...view.host.querySelectorAll(".collapsible-title")].find((t) => t.textContent === text)!;
const topSize = (name: "graph" | "diagram") =>
  Number(split(name).querySelector(":scope > [role=separator]")?.getAttribute("aria-valuenow"));
const prefs = () => appStore.getState().snapshot!.layout_prefs;

// A drag of the split's handle to `percent` of a 1000 px tall panel.
function drag(name: "graph" | "diagram", percent: number) {
  const panel = split(name);
  panel.getBoundingClientRect = () => ({ top: 0, height: 1000, left: 0, width: 300, bottom: 1000, right: 300, x: 0, y: 0, toJSON: () => ({}) });
  const handle = panel.querySelector(":scope > [role=separator]")!;
  act(() => {
    handle.dispatchEvent(new PointerEvent("pointerdown", { bubbles: true, button: 0, pointerId: 1 }));
    handle.dispatchEvent(new PointerEvent("pointermove", { bubbles: true, clientY: percent * 10, pointerId: 1 }));
    handle.dispatchEvent(new PointerEvent("pointerup", { bubbles: true, pointerId: 1 }));
  });
}

describe("the kifu side panel", () => {
  it("shows the move list over two collapsed title bars when nothing is stored", () => {
    loadRecord({ tree: record, list });
    view = mount(<KifuSidebar />);
    expect(view.host.querySelector("[data-testid=move-list]")).not.toBeNull();
    expect(titles()).toEqual(["ダイアグラム", "グラフ"]);
    expect(split("graph").dataset.expanded).toBe("false");
    expect(split("diagram").dataset.expanded).toBe("false");
  });

  it("opens the graph at 30 % and the diagram at 40 % of their panels and stores each flag", async () => {
    loadRecord({ tree: record, list });
    view = mount(<KifuSidebar />);
    fire(titleOf("グラフ"), "click");
    fire(titleOf("ダイアグラム"), "click");
    expect([topSize("graph"), topSize("diagram")]).toEqual([70, 60]);
    expect(prefs()).toMatchObject({ graph_expanded: true, diagram_expanded: true });
    await settle();
    expect(backend.current!.named("update_graph_expanded")).toEqual([{ expanded: true }]);
    expect(backend.current!.named("update_diagram_expanded")).toEqual([{ expanded: true }]);
    fire(titleOf("グラフ"), "click");
    expect(split("graph").dataset.expanded).toBe("false");
    expect(prefs().graph_expanded).toBe(false);
  });

  it("opens a stored split where it was, and keeps a dragged size for the next expansion", async () => {
    loadRecord({ tree: record, list, layout: { graph_expanded: true, graph_panel_split_ratio: 0.4 } });
    view = mount(<KifuSidebar />);
    expect(topSize("graph")).toBe(40);
    drag("graph", 55);
    expect(topSize("graph")).toBe(55);
    expect(prefs().graph_panel_split_ratio).toBeCloseTo(0.55);
    await settle();
    expect(backend.current!.named("update_graph_panel_split_ratio")).toEqual([{ ratio: 0.55 }]);
    fire(titleOf("グラフ"), "click");
    fire(titleOf("グラフ"), "click");
    expect(topSize("graph")).toBe(55);
  });

  it("never lets a part shrink below 20 % of its panel", async () => {
    loadRecord({ tree: record, list, layout: { diagram_expanded: true } });
    view = mount(<KifuSidebar />);
    drag("diagram", 95);
    expect(topSize("diagram")).toBe(80);
    drag("diagram", 2);
    expect(topSize("diagram")).toBe(20);
    await settle();
    expect(backend.current!.named("update_diagram_panel_split_ratio")).toEqual([{ ratio: 0.8 }, { ratio: 0.2 }]);
  });

  it("shows the explorer alone on its tab and the graph as it was on coming back", () => {
    loadRecord({ tree: record, list, layout: { graph_expanded: true } });
    view = mount(<KifuSidebar />);
    fire(view.host.querySelector("[data-testid=sidebar-tab-explorer]"), "click");
    expect(view.host.querySelector("[data-testid=explorer]")).not.toBeNull();
    expect(view.host.querySelector("[data-testid=graph-split]")).toBeNull();
    fire(view.host.querySelector("[data-testid=sidebar-tab-kifu]"), "click");
    expect(split("graph").dataset.expanded).toBe("true");
  });

  it.each([
    ["KifuEdit", [{ nodeId: "a", animationMode: "None" }]],
    ["Game", []],
    ["StartPositionEdit", []],
  ] as const)("moves to a clicked point of the graph without animation in %s: %j", async (session, expected) => {
    vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(555);
    vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(200);
    try {
      loadRecord({ tree: record, list, session, layout: { graph_expanded: true } });
      view = mount(<KifuSidebar />);
      const chart = view.host.querySelector("[data-testid=evaluation-graph] svg")!;
      act(() => chart.dispatchEvent(new MouseEvent("click", { bubbles: true, clientX: 2000 })));
      await settle();
      expect(backend.current!.named("navigate")).toEqual(expected);
    } finally {
      vi.restoreAllMocks();
    }
  });

  // The graph marks the review of the last reviewed position stepped to, even one stepped to while
  // it was folded (a position without a review keeps the mark where it was).
  it("marks the review last stepped to while the graph was folded", () => {
    vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(555);
    vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(200);
    try {
      const line = tree(["root: a", "a: b", "b: c"]);
      const items = [listItem("root", 1), listItem("a", 2), listItem("b", 3), listItem("c", 4)];
      const analyses = { a: reviewed("A", [100, "CpExact"]), b: reviewed("B", [120, "CpExact"]) };
      const at = (current: string, index: number) =>
        loadRecord({ tree: { ...line, current_id: current }, list: { items, current_index: index }, analyses });
      at("a", 1);
      view = mount(<KifuSidebar />);
      at("b", 2);
      at("c", 3);
      fire(titleOf(kifuText.graph), "click");
      const opacity = (profile: string) => view.host.querySelector(`[data-series=review_${profile}]`)?.getAttribute("opacity");
      expect(opacity("B")).toBe("1");
      expect(opacity("A")).toBe("0.3");
    } finally {
      vi.restoreAllMocks();
    }
  });
});
