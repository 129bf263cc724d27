// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act } from "react";
import { appStore } from "../../store/appStore";
import { fakeBackend, fire, loadRecord, mount, settle, snapshotWith } from "./domTestKit";
import { chain, listItem, tree } from "./testTrees";

const backend = vi.hoisted(() => ({ current: null as ReturnType<typeof import("./domTestKit").fakeBackend> | null }));
vi.mock("../../bridge", () => ({
  invoke: (cmd: string, args: Record<string, unknown>) => backend.current!.invoke(cmd, args),
  listen: () => () => undefined,
}));
const { MoveList } = await import("./MoveList");
const { recentBoardMove } = await import("../../board/sounds");

const markup = "<img src=x onerror=alert(1)>";
// root → a (main, commented) → c; root → b and d are a's siblings.
const record = tree(["root: a b d", "a: c"], {
  current: "a",
  texts: { a: "☗７六歩", b: "☗２六歩", c: "☖３四歩", d: "" },
  comments: { a: markup },
});
const list = {
  items: [listItem("root", 1), listItem("a", 2, 12_000, ["b", "d"]), listItem("c", 3, null)],
  current_index: "1" as unknown as number,
};

let view: ReturnType<typeof mount>;
beforeEach(() => {
  backend.current = fakeBackend();
});
afterEach(() => view?.unmount());

const rows = () => [...view.host.querySelectorAll<HTMLElement>(".move-row")];
const cells = (row: HTMLElement) => [
  row.querySelector(".move-number")!.textContent,
  row.querySelector(".move-text")!.textContent,
  row.querySelector(".move-time")!.textContent,
];

describe("the move list", () => {
  it("draws nothing without an active workspace", () => {
    const snapshot = snapshotWith({ tree: record, list });
    act(() => appStore.getState().initialize({ ...snapshot, session: { ...snapshot.session, active: null as never } }));
    view = mount(<MoveList />);
    expect(view.host.innerHTML).toBe("");
  });

  it("shows numbers, texts, times and the current row from the store", () => {
    loadRecord({ tree: record, list });
    view = mount(<MoveList />);
    expect(rows().map(cells)).toEqual([
      ["", "開始局面", "--:-- / 00:00"],
      ["1", "☗７六歩", "00:12 / 00:12"],
      ["2", "☖３四歩", "--:-- / 00:00"],
    ]);
    expect(rows().map((r) => r.hasAttribute("data-current"))).toEqual([false, true, false]);
    expect(rows()[1].querySelector("[aria-label=コメントあり]")).not.toBeNull();
    expect(rows()[2].querySelector("[aria-label=コメントあり]")).toBeNull();
    expect(view.host.querySelector("[data-testid=move-list]")!.hasAttribute("data-scroll-navigation-ignore")).toBe(true);
  });

  it("numbers a record that starts at move 37 from its first move", () => {
    loadRecord({ tree: record, list: { items: [listItem("root", 37, 5000), listItem("a", 38, 1000), listItem("c", 39, 2000)], current_index: 0 } });
    view = mount(<MoveList />);
    expect(rows().map(cells)).toEqual([
      ["", "開始局面", "00:05 / 00:00"],
      ["37", "☗７六歩", "00:01 / 00:01"],
      ["38", "☖３四歩", "00:02 / 00:02"],
    ]);
  });

  it("sends navigate with Standard for a row and AlwaysForward for a branch entry, clearing the move mark", async () => {
    loadRecord({ tree: record, list });
    view = mount(<MoveList />);
    recentBoardMove.set();
    fire(rows()[2], "click");
    expect(recentBoardMove.take()).toBeNull();
    fire(rows()[1].querySelector("button"), "click");
    const branches = [...view.host.querySelectorAll<HTMLElement>(".move-branch")];
    expect(branches.map((b) => b.textContent)).toEqual(["☗２六歩", "変化"]);
    fire(branches[0], "click");
    await settle();
    expect(backend.current!.named("navigate")).toEqual([
      { nodeId: "c", animationMode: "Standard" },
      { nodeId: "b", animationMode: "AlwaysForward" },
    ]);
  });

  it("logs a refused navigation and shows nothing", async () => {
    loadRecord({ tree: record, list });
    view = mount(<MoveList />);
    backend.current!.answers.set("navigate", () => ({ ok: false, value: { InvalidOperation: "Command navigate is not available yet" } }));
    fire(rows()[0], "click");
    await settle();
    const logged = backend.current!.named("plugin:log|log");
    expect(logged).toEqual([{ level: 5, message: 'Navigate failed: {"InvalidOperation":"Command navigate is not available yet"}' }]);
  });

  it("toggles a branch list with its chevron and with a double-click, without navigating", () => {
    loadRecord({ tree: record, list });
    view = mount(<MoveList />);
    const toggle = rows()[1].querySelector("button")!;
    fire(toggle, "click");
    expect(view.host.querySelectorAll(".move-branch")).toHaveLength(2);
    fire(toggle, "click");
    expect(view.host.querySelectorAll(".move-branch")).toHaveLength(0);
    fire(rows()[1], "dblclick");
    expect(view.host.querySelectorAll(".move-branch")).toHaveLength(2);
    expect(backend.current!.named("navigate")).toEqual([]);
  });

  it("asks before deleting a row, names its text, and sends remove_node", async () => {
    loadRecord({ tree: record, list });
    view = mount(<MoveList />);
    fire(rows()[0], "contextmenu");
    expect(document.querySelector("[role=menu]")).toBeNull();
    fire(rows()[1], "contextmenu", { clientX: 50, clientY: 60 });
    fire([...document.querySelectorAll("[role=menuitem]")].find((m) => m.textContent === "削除"), "click");
    const dialog = document.querySelector("[data-testid=delete-node-dialog]")!;
    expect(dialog.querySelector("h2")!.textContent).toBe("削除の確認");
    expect(dialog.textContent).toContain("「☗７六歩」とその変化をすべて削除しますか？");
    fire([...dialog.querySelectorAll("button")].find((b) => b.textContent === "削除"), "click");
    await settle();
    expect(document.querySelector("[data-testid=delete-node-dialog]")).toBeNull();
    expect(backend.current!.named("remove_node")).toEqual([{ nodeId: "a" }]);
  });

  it("Delete on the focused list asks about the current move, on キャンセル; nothing for the start row", () => {
    loadRecord({ tree: record, list });
    view = mount(<MoveList />);
    const listBox = view.host.querySelector<HTMLElement>("[data-testid=move-list]")!;
    const press = (key: string) => act(() => void listBox.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true })));
    press("Delete");
    const dialog = document.querySelector("[data-testid=delete-node-dialog]")!;
    expect(dialog.textContent).toContain("「☗７六歩」とその変化をすべて削除しますか？");
    expect(document.activeElement?.textContent).toBe("キャンセル");
    fire([...dialog.querySelectorAll("button")].find((b) => b.textContent === "キャンセル"), "click");
    loadRecord({ tree: record, list: { ...list, current_index: "0" as unknown as number } });
    press("Delete");
    expect(document.querySelector("[data-testid=delete-node-dialog]")).toBeNull();
    expect(backend.current!.named("remove_node")).toEqual([]);
  });

  it("offers deleting a branch entry under its own text", () => {
    loadRecord({ tree: record, list });
    view = mount(<MoveList />);
    fire(rows()[1].querySelector("button"), "click");
    fire(view.host.querySelectorAll(".move-branch")[1], "contextmenu");
    fire([...document.querySelectorAll("[role=menuitem]")].find((m) => m.textContent === "削除"), "click");
    expect(document.querySelector("[data-testid=delete-node-dialog]")!.textContent).toContain("「変化」とその変化をすべて削除しますか？");
    fire([...document.querySelectorAll("[data-testid=delete-node-dialog] button")].find((b) => b.textContent === "キャンセル"), "click");
    expect(backend.current!.named("remove_node")).toEqual([]);
  });

  it.each(["Game", "Analysis"] as const)("during a %s takes no clicks and offers no deletion, but opens branches", (session) => {
    loadRecord({ tree: record, list, session });
    view = mount(<MoveList />);
    fire(rows()[2], "click");
    fire(rows()[1], "contextmenu");
    expect(document.querySelector("[role=menu]")).toBeNull();
    fire(rows()[1].querySelector("button"), "click");
    expect(view.host.querySelectorAll(".move-branch")).toHaveLength(2);
    expect(backend.current!.named("navigate")).toEqual([]);
  });

  it("shows a comment that is markup as its text in the tooltip", async () => {
    vi.useFakeTimers();
    try {
      loadRecord({ tree: record, list });
      view = mount(<MoveList />);
      fire(rows()[1].querySelector(".comment-mark-text"), "pointerover");
      await act(() => vi.advanceTimersByTimeAsync(299));
      expect(document.querySelector("[role=tooltip]")).toBeNull();
      await act(() => vi.advanceTimersByTimeAsync(1));
      const tooltip = document.querySelector("[role=tooltip]")!;
      expect(tooltip.textContent).toBe(markup);
      expect(document.querySelector("img")).toBeNull();
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("a long line", () => {
  // 2000 moves after the start, rows 28 px high in a list 300 px high.
  const longLine = (current: number) => ({
    tree: chain(2000, current === 0 ? "root" : `m${current}`),
    list: {
      items: [listItem("root", 1), ...Array.from({ length: 2000 }, (_, i) => listItem(`m${i + 1}`, i + 2, null, i === 9 ? ["x", "y"] : []))],
      current_index: current,
    },
  });
  const listElement = () => view.host.querySelector<HTMLElement>("[data-testid=move-list]")!;
  const drawnIds = () => rows().map((row) => row.dataset.nodeId);
  const spacers = () => [...view.host.querySelectorAll<HTMLElement>(".move-list-spacer")].map((s) => parseFloat(s.style.height));
  beforeEach(() => {
    vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(300);
  });
  afterEach(() => vi.restoreAllMocks());

  it("draws only the rows in and near the view, with spacers for the whole line", () => {
    loadRecord(longLine(0));
    view = mount(<MoveList />);
    expect(drawnIds().length).toBeLessThan(60);
    expect(drawnIds()[0]).toBe("root");
    // The current row, the first, is in view as the list is: nothing scrolls.
    expect(listElement().scrollTop).toBe(0);
    expect(listElement().getAttribute("aria-rowcount")).toBe("2001");
    const [above, below] = spacers();
    expect(above).toBe(0);
    expect(above + below + drawnIds().length * 28).toBe(2001 * 28);
  });

  it("draws the rows scrolled to", () => {
    loadRecord(longLine(0));
    view = mount(<MoveList />);
    act(() => {
      listElement().scrollTop = 28 * 1000;
      listElement().dispatchEvent(new Event("scroll"));
    });
    expect(drawnIds()).toContain("m1000");
    expect(drawnIds()).not.toContain("root");
    expect(spacers()[0]).toBeGreaterThan(0);
  });

  it("scrolls to a current row far from the drawn ones and marks it", () => {
    loadRecord(longLine(0));
    view = mount(<MoveList />);
    loadRecord(longLine(1500));
    expect(listElement().scrollTop).toBe(1501 * 28 - 300);
    act(() => listElement().dispatchEvent(new Event("scroll")));
    expect(drawnIds()).toContain("m1500");
    expect(view.host.querySelector<HTMLElement>(".move-row[data-current]")!.dataset.nodeId).toBe("m1500");
  });

  it("counts an open branch list in the line's height", () => {
    loadRecord(longLine(0));
    view = mount(<MoveList />);
    fire(rows()[10].querySelector(".move-branch-toggle"), "click");
    // Scrolled to the end, the open list is above the drawn rows.
    act(() => {
      listElement().scrollTop = 2001 * 28;
      listElement().dispatchEvent(new Event("scroll"));
    });
    expect(drawnIds()).not.toContain("m10");
    const [above, below] = spacers();
    expect(above + below + drawnIds().length * 28).toBe(2001 * 28 + 2 * 32);
  });
});
