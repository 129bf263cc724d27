// @vitest-environment happy-dom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { appStore } from "../../store/appStore";
import { selectNodeAnalyses } from "../../store/selectors";
import { toastStore } from "../../store/toastStore";
import { fakeBackend, fire, loadRecord, mount, settle, type } from "./domTestKit";
import { listItem, reviewed, tree } from "./testTrees";

const backend = vi.hoisted(() => ({ current: null as ReturnType<typeof import("./domTestKit").fakeBackend> | null }));
vi.mock("../../bridge", () => ({
  invoke: (cmd: string, args: Record<string, unknown>) => backend.current!.invoke(cmd, args),
  listen: () => () => undefined,
}));
const { GameInfoDialog } = await import("./GameInfoDialog");

const markup = "<img src=x onerror=alert(1)>";
const record = tree(["root: a"]);
const list = { items: [listItem("root", 1), listItem("a", 2)], current_index: 0 };
function load(king = { black_is_gyoku: true, white_is_gyoku: true }) {
  loadRecord({
    tree: record,
    list,
    analyses: { a: reviewed("A", [100, "CpExact"]) },
    kifu: {
      game_info: { black_player: markup, white_player: "後手さん", handicap: null, others: { 棋戦: "順位戦" } },
      king_display: king,
    },
  });
}

// The title bar's part: it holds the open flag and draws the dialog with it.
const dialogState = { open: false };
function Host() {
  return <GameInfoDialog open={dialogState.open} onOpenChange={(open) => setOpen(open)} />;
}
let view: ReturnType<typeof mount>;
function setOpen(open: boolean) {
  dialogState.open = open;
  view.rerender(<Host />);
}

beforeEach(() => {
  backend.current = fakeBackend();
  act(() => toastStore.setState({ toasts: [] }));
  dialogState.open = false;
});
afterEach(() => view?.unmount());

const dialog = () => document.querySelector<HTMLElement>("[data-testid=game-info-dialog]");
const button = (text: string, root: ParentNode = document) => [...root.querySelectorAll("button")].find((b) => b.textContent === text)!;
const input = (id: string) => document.querySelector<HTMLInputElement>(`[data-testid=${id}]`)!;
const kingButtons = () => [...document.querySelectorAll("[data-testid=game-info-king] button")].map((b) => [b.textContent, b.getAttribute("aria-pressed")]);
const toasts = () => toastStore.getState().toasts.map((t) => t.title);
function choose(select: HTMLSelectElement, value: string) {
  act(() => {
    select.value = value;
    select.dispatchEvent(new Event("change", { bubbles: true }));
  });
}

describe("the game information dialog", () => {
  it("reads the record when it opens and shows its texts as text", () => {
    load();
    view = mount(<Host />);
    setOpen(true);
    expect(dialog()!.querySelector("h2")!.textContent).toBe("棋譜情報");
    expect(input("game-info-black").value).toBe(markup);
    expect(input("game-info-white").value).toBe("後手さん");
    expect(document.querySelector<HTMLSelectElement>("[data-testid=game-info-handicap]")!.value).toBe("none");
    expect([...document.querySelectorAll<HTMLInputElement>("[data-testid=game-info-entry] input")].map((i) => i.value)).toEqual(["棋戦", "順位戦"]);
    expect(document.querySelector("img")).toBeNull();
  });

  it("drops the edits on キャンセル and reads the record again next time", () => {
    load();
    view = mount(<Host />);
    setOpen(true);
    type(input("game-info-black"), "別人");
    fire(button("キャンセル"), "click");
    expect(dialog()).toBeNull();
    setOpen(true);
    expect(input("game-info-black").value).toBe(markup);
    expect(backend.current!.calls.filter((c) => c.cmd !== "plugin:log|log")).toEqual([]);
  });

  it("renames the sides in a handicap game and gives the king back to the first player", () => {
    load({ black_is_gyoku: false, white_is_gyoku: true });
    view = mount(<Host />);
    setOpen(true);
    expect(kingButtons()).toEqual([["先手", "false"], ["後手", "true"]]);
    choose(document.querySelector("[data-testid=game-info-handicap]")!, "DroppedKY");
    expect(kingButtons()).toEqual([["下手", "true"], ["上手", "false"]]);
    expect([...document.querySelectorAll(".game-info-label")].slice(0, 2).map((l) => l.textContent)).toEqual(["下手", "上手"]);
    choose(document.querySelector("[data-testid=game-info-handicap]")!, "Hirate");
    expect(kingButtons()[0][0]).toBe("先手");
  });

  it("saves with equal king flags left as they are: set_game_info alone, then the success toast", async () => {
    load({ black_is_gyoku: true, white_is_gyoku: true });
    view = mount(<Host />);
    setOpen(true);
    type(input("game-info-white"), "  ");
    fire(button("追加"), "click");
    const entries = () => [...document.querySelectorAll<HTMLInputElement>("[data-testid=game-info-entry] input")];
    type(entries()[2], " 棋戦 ");
    type(entries()[3], "名人戦");
    fire(button("OK"), "click");
    expect(dialog()).toBeNull();
    await settle();
    expect(backend.current!.named("set_game_info")).toEqual([
      { info: { black_player: markup, white_player: null, handicap: null, others: { 棋戦: "名人戦" } } },
    ]);
    expect(backend.current!.named("set_king_display")).toEqual([]);
    expect(toasts()).toEqual(["棋譜情報を保存しました"]);
  });

  it("sends a changed king setting and reports its failure", async () => {
    load({ black_is_gyoku: true, white_is_gyoku: false });
    backend.current!.answers.set("set_king_display", () => ({ ok: false, value: { InvalidOperation: "no" } }));
    view = mount(<Host />);
    setOpen(true);
    fire(button("後手"), "click");
    fire(button("OK"), "click");
    await settle();
    expect(backend.current!.named("set_king_display")).toEqual([{ setting: { black_is_gyoku: false, white_is_gyoku: true } }]);
    expect(toasts()).toEqual(["棋譜情報の保存に失敗しました"]);
  });

  it("reports a refused save without touching the king setting", async () => {
    load();
    backend.current!.answers.set("set_game_info", () => ({ ok: false, value: { InvalidOperation: "Command set_game_info is not available yet" } }));
    view = mount(<Host />);
    setOpen(true);
    fire(button("後手"), "click");
    fire(button("OK"), "click");
    await settle();
    expect(backend.current!.named("set_king_display")).toEqual([]);
    expect(backend.current!.named("plugin:log|log")).toEqual([
      { level: 5, message: 'Failed to set game info: {"InvalidOperation":"Command set_game_info is not available yet"}' },
    ]);
    expect(toasts()).toEqual(["棋譜情報の保存に失敗しました"]);
  });

  it("clears the analyses after the question, at once in the store, and stays open", async () => {
    load();
    view = mount(<Host />);
    setOpen(true);
    fire(button("検討結果のクリア"), "click");
    const question = document.querySelector<HTMLElement>("[data-testid=clear-analyses-dialog]")!;
    expect(question.textContent).toContain("検討結果をクリアしますか？");
    expect(question.textContent).toContain("すべてのノードに保存された解析・検討結果と 対局思考データが削除されます。");
    fire(button("クリアする", question), "click");
    await settle();
    expect(backend.current!.named("clear_node_analyses")).toEqual([{}]);
    expect(selectNodeAnalyses(appStore.getState())).toEqual({});
    expect(toasts()).toEqual(["検討結果をクリアしました"]);
    expect(dialog()).not.toBeNull();
  });

  it("closes on Escape, but only the question while it is open", () => {
    load();
    view = mount(<Host />);
    setOpen(true);
    fire(button("検討結果のクリア"), "click");
    act(() => window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" })));
    expect(document.querySelector("[data-testid=clear-analyses-dialog]")).toBeNull();
    expect(dialog()).not.toBeNull();
    act(() => window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" })));
    expect(dialog()).toBeNull();
  });
});
