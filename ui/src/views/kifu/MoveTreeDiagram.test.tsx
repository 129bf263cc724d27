// @vitest-environment happy-dom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { appStore } from "../../store/appStore";
import { fakeBackend, fire, loadRecord, mount, settle, snapshotWith } from "./domTestKit";
import { chain, listItem, tree } from "./testTrees";

const backend = vi.hoisted(() => ({ current: null as ReturnType<typeof import("./domTestKit").fakeBackend> | null }));
vi.mock("../../bridge", () => ({
  invoke: (cmd: string, args: Record<string, unknown>) => backend.current!.invoke(cmd, args),
  listen: () => () => undefined,
}));
const { MoveTreeDiagram } = await import("./MoveTreeDiagram");

const markup = "<img src=x onerror=alert(1)>";
// root → a → c (current) and a → d; root → b.
const record = (current = "c", session: "KifuEdit" | "Game" | "Analysis" | "StartPositionEdit" = "KifuEdit", layout = {}) =>
  loadRecord({
    tree: tree(["root: a b", "a: c d"], {
      current,
      texts: { a: "☗７六歩", b: "☗２六歩", c: "☗５二成銀左上", d: "☖同成銀右上" },
      comments: { d: markup },
    }),
    list: { items: [listItem("root", 1)], current_index: 0 },
    session,
    layout,
  });

let view: ReturnType<typeof mount>;
// The page has no layout: the diagram's area is given a size, or it would draw no card.
beforeEach(() => {
  backend.current = fakeBackend();
  vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(400);
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(300);
});
afterEach(() => {
  view?.unmount();
  vi.restoreAllMocks();
});

const card = (id: string) => view.host.querySelector<HTMLElement>(`.tree-card[data-node-id="${id}"]`)!;
const diagram = () => view.host.querySelector<HTMLElement>("[data-testid=move-tree-diagram]")!;
const control = (title: string) => view.host.querySelector<HTMLElement>(`.tree-controls button[title="${title}"]`)!;

describe("the move-tree diagram", () => {
  it("asks for a record while there is none", () => {
    const snapshot = snapshotWith({ tree: tree([]), list: { items: [], current_index: 0 } });
    act(() => appStore.getState().initialize({ ...snapshot, session: { ...snapshot.session, active: null as never } }));
    view = mount(<MoveTreeDiagram />);
    expect(view.host.textContent).toBe("棋譜を開いてください");
  });

  it("draws one card per node with its lines, the current one marked, a comment as text", () => {
    record();
    view = mount(<MoveTreeDiagram />);
    expect(view.host.querySelectorAll(".tree-card")).toHaveLength(5);
    expect([...card("c").querySelectorAll(".tree-card-line")].map((l) => l.textContent)).toEqual(["☗５二成", "銀左上"]);
    expect([...card("d").querySelectorAll(".tree-card-line")].map((l) => l.textContent)).toEqual(["☖同成銀右上"]);
    expect(card("root").textContent).toBe("開始");
    expect(card("c").hasAttribute("data-current")).toBe(true);
    expect(card("d").querySelector("[aria-label=コメントあり]")).not.toBeNull();
    expect(view.host.querySelector("img")).toBeNull();
    expect([card("root"), card("c")].map((c) => c.style.height)).toEqual(["26px", "42px"]);
    expect(view.host.querySelector(".tree-edges path")!.getAttribute("d")!.match(/M/g)).toHaveLength(4);
  });

  it.each([
    ["the parent of the current node", "a", "Natural"],
    ["the current node itself", "c", "AlwaysForward"],
    ["a grandparent", "root", "AlwaysForward"],
    ["a node on another branch", "b", "AlwaysForward"],
  ])("a click on %s navigates with %s", async (_, id, mode) => {
    record();
    view = mount(<MoveTreeDiagram />);
    fire(card(id), "click");
    await settle();
    expect(backend.current!.named("navigate")).toEqual([{ nodeId: id, animationMode: mode }]);
  });

  it.each(["Game", "Analysis", "StartPositionEdit"] as const)("takes no clicks and offers no deletion during %s", async (session) => {
    record("c", session);
    view = mount(<MoveTreeDiagram />);
    fire(card("a"), "click");
    fire(card("a"), "contextmenu");
    await settle();
    expect(backend.current!.named("navigate")).toEqual([]);
    expect(document.querySelector("[role=menu]")).toBeNull();
  });

  it("deletes a card after the question that names its whole label; the start card has no menu", async () => {
    record();
    view = mount(<MoveTreeDiagram />);
    fire(card("root"), "contextmenu");
    expect(document.querySelector("[role=menu]")).toBeNull();
    fire(card("c"), "contextmenu");
    fire(document.querySelector("[role=menuitem]"), "click");
    const question = document.querySelector("[data-testid=delete-node-dialog]")!;
    expect(question.textContent).toContain("「☗５二成銀左上」とその変化をすべて削除しますか？");
    fire([...question.querySelectorAll("button")].find((b) => b.textContent === "削除"), "click");
    await settle();
    expect(backend.current!.named("remove_node")).toEqual([{ nodeId: "c" }]);
  });

  it("flips the direction, storing each one, and reads the stored one when created again", async () => {
    record();
    view = mount(<MoveTreeDiagram />);
    fire(control("横レイアウトに切替"), "click");
    expect(diagram().dataset.direction).toBe("horizontal");
    fire(control("縦レイアウトに切替"), "click");
    fire(control("横レイアウトに切替"), "click");
    await settle();
    expect(backend.current!.named("update_diagram_direction")).toEqual([
      { direction: "horizontal" },
      { direction: "vertical" },
      { direction: "horizontal" },
    ]);
    expect(appStore.getState().snapshot!.layout_prefs.diagram_direction).toBe("horizontal");
    view.unmount();
    view = mount(<MoveTreeDiagram />);
    expect(diagram().dataset.direction).toBe("horizontal");
  });

  it("zooms by steps of 1.2 within 0.1 to 2, stores each new zoom and restores it when created again", async () => {
    record("c", "KifuEdit", { diagram_zoom: 1.8 });
    view = mount(<MoveTreeDiagram />);
    expect(Number(diagram().dataset.zoom)).toBe(1.8);
    fire(control("拡大"), "click");
    fire(control("拡大"), "click");
    expect(Number(diagram().dataset.zoom)).toBe(2);
    fire(control("縮小"), "click");
    await settle();
    expect(backend.current!.named("update_diagram_zoom").map((a) => Number((a.zoom as number).toFixed(4)))).toEqual([2, 1.6667]);
    view.unmount();
    view = mount(<MoveTreeDiagram />);
    expect(Number(diagram().dataset.zoom)).toBeCloseTo(2 / 1.2);
  });
});

describe("a step", () => {
  it("moves the current mark to the new current card", () => {
    record("c");
    view = mount(<MoveTreeDiagram />);
    record("b");
    expect(card("b").hasAttribute("data-current")).toBe(true);
    expect(view.host.querySelectorAll(".tree-card[data-current]")).toHaveLength(1);
  });
});

describe("centring the current card", () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });
  const transform = () => view.host.querySelector<HTMLElement>(".tree-viewport")!.style.transform;

  it("puts a record without moves at the anchor point", async () => {
    loadRecord({ tree: tree([]), list: { items: [listItem("root", 1)], current_index: 0 } });
    view = mount(<MoveTreeDiagram />);
    await act(() => vi.advanceTimersByTimeAsync(50));
    // One line of text: the card at (-40, 0) is 85 × 26, its centre (2.5, 13) goes to (200, 100).
    expect(transform()).toBe("translate(197.5px, 87px) scale(1)");
  });

  // The view's zoom and offset, and whether every card lies inside the 400 × 300 area.
  const viewOf = () => {
    const [, x, y, zoom] = transform().match(/translate\((-?[\d.]+)px, (-?[\d.]+)px\) scale\(([\d.]+)\)/)!.map(Number);
    return { x: x!, y: y!, zoom: zoom! };
  };
  const allCardsInside = () => {
    const { x, y, zoom } = viewOf();
    return [...view.host.querySelectorAll<HTMLElement>(".tree-card")].every((card) => {
      const left = x + parseFloat(card.style.left) * zoom;
      const top = y + parseFloat(card.style.top) * zoom;
      return left >= 0 && top >= 0 && left + parseFloat(card.style.width) * zoom <= 400 && top + parseFloat(card.style.height) * zoom <= 300;
    });
  };
  // The same shape under other node ids is another record.
  const wide = (prefix = "") => {
    const shape = tree(["root: a b c d e", "a: f", "f: g", "g: h", "h: i"]);
    const id = (name: string) => (name === "root" && prefix === "" ? name : prefix + name);
    const nodes = Object.fromEntries(Object.values(shape.nodes).map((n) => [id(n.id), { ...n, id: id(n.id), children: n.children.map(id) }]));
    loadRecord({
      tree: { root_id: id("root"), nodes, current_id: id("root") },
      list: { items: [listItem(id("root"), 1)], current_index: 0 },
      layout: { diagram_zoom: 2 },
    });
  };

  it("fits the whole tree after a change of direction", async () => {
    wide();
    view = mount(<MoveTreeDiagram />);
    await act(() => vi.advanceTimersByTimeAsync(50));
    fire(control("横レイアウトに切替"), "click");
    await act(() => vi.advanceTimersByTimeAsync(50));
    expect(viewOf().zoom).toBeLessThan(2);
    expect(allCardsInside()).toBe(true);
  });

  it("starts another record at the plain zoom, not at the last record's", async () => {
    wide();
    view = mount(<MoveTreeDiagram />);
    await act(() => vi.advanceTimersByTimeAsync(50));
    expect(viewOf().zoom).toBe(2);
    wide("other-");
    await act(() => vi.advanceTimersByTimeAsync(50));
    expect(viewOf().zoom).toBe(1);
    record("c");
    await act(() => vi.advanceTimersByTimeAsync(50));
    fire(control("拡大"), "click");
    record("b");
    await act(() => vi.advanceTimersByTimeAsync(50));
    expect(viewOf().zoom, "moving within one record keeps the zoom").toBeCloseTo(1.2);
  });

  it("moves to the new current card 50 ms after it changes", async () => {
    record("c");
    view = mount(<MoveTreeDiagram />);
    await act(() => vi.advanceTimersByTimeAsync(50));
    const before = transform();
    record("b");
    await act(() => vi.advanceTimersByTimeAsync(49));
    expect(transform()).toBe(before);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(transform()).not.toBe(before);
    expect(view.host.querySelector(".tree-viewport")!.hasAttribute("data-animated")).toBe(true);
  });
});

describe("a long record", () => {
  it.each(["vertical", "horizontal"])("draws only the cards in and near the view, laid out %s", async (direction) => {
    loadRecord({ tree: chain(2000, "m1000"), list: { items: [listItem("root", 1)], current_index: 0 }, layout: { diagram_direction: direction } });
    view = mount(<MoveTreeDiagram />);
    await settle();
    await act(() => new Promise((resolve) => setTimeout(resolve, 60)));
    const drawn = [...view.host.querySelectorAll<HTMLElement>(".tree-card")].map((c) => c.dataset.nodeId);
    expect(drawn.length).toBeLessThan(40);
    expect(drawn).toContain("m1000");
    // The cards around the current one, in the line's order.
    const at = drawn.indexOf("m1000");
    expect(drawn.slice(at - 2, at + 3)).toEqual(["m998", "m999", "m1000", "m1001", "m1002"]);
    // The lines too: only those of the drawn cards.
    expect(view.host.querySelector(".tree-edges path")!.getAttribute("d")!.match(/M/g)!.length).toBeLessThanOrEqual(drawn.length + 1);
  });
});
