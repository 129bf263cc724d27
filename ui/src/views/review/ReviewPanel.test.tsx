// @vitest-environment happy-dom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ActiveSessionSnapshot, AppSnapshot, EngineProfileEntry, ReviewState } from "../../generated/commands";
import { appStore } from "../../store/appStore";
import { appSnapshot, profile, workspace } from "../../store/testSnapshots";
import { toastStore } from "../../store/toastStore";
import { fakeBackend, fire, focusOut, mount, settle, type } from "../kifu/domTestKit";

const backend = vi.hoisted(() => ({ current: null as ReturnType<typeof import("../kifu/domTestKit").fakeBackend> | null }));
vi.mock("../../bridge", () => ({
  invoke: (cmd: string, args: Record<string, unknown>) => backend.current!.invoke(cmd, args),
  listen: () => () => undefined,
}));
const { ReviewPanel } = await import("./ReviewPanel");
const { reviewChoiceStore } = await import("../../store/reviewChoiceStore");

const ready = { ...profile("p1", "Tavum", { Fetched: { engine_name: "T", author: null, options: {} } } as never, "/engines/tavum"), option_values: { Threads: { Int: 1 } } } as EngineProfileEntry;
const line = (texts: string[], cp: number) => ({ move_texts: texts, moves: [], score: [cp, "CpExact"], text: null, terminal: null });

function load(o: { review?: ReviewState | null; profiles?: EngineProfileEntry[]; analyses?: Record<string, unknown>; confirm?: boolean; gameEnd?: boolean; root?: string } = {}) {
  const ws = workspace(o.analyses as never, {
    move_tree: { root_id: o.root ?? "root", nodes: {}, current_id: "n1" },
    last_move: o.gameEnd ? { GameEnd: { result: { Win: "Black" }, reason: "Resign" } } : null,
    is_on_mainline: true,
    current_comment: "",
  });
  const active = { KifuEdit: { workspace: ws, review: o.review ?? null } } as unknown as ActiveSessionSnapshot;
  const snapshot = appSnapshot(active, o.profiles ?? [ready]) as AppSnapshot;
  (snapshot.file as { confirm_analysis_overwrite: boolean }).confirm_analysis_overwrite = o.confirm ?? false;
  act(() => appStore.getState().initialize(snapshot));
}
const thinking = (pvs: unknown[], info: unknown = { depth: 7, nps: 1500, nodes: 2_500_000 }): ReviewState =>
  ({ phase: { Thinking: { current_info: info, display_pvs: pvs, elapsed_ms: 0, started_at: null } }, settings: {}, target_node_id: null }) as never;

let view: ReturnType<typeof mount>;
beforeEach(() => {
  backend.current = fakeBackend();
  act(() => toastStore.setState({ toasts: [] }));
  act(() => reviewChoiceStore.setState({ multiPv: 3, thinkTimeMs: 30_000 }));
});
afterEach(() => view?.unmount());

const button = (text: string) => [...document.querySelectorAll("button")].find((b) => b.textContent === text);
const rows = () => [...document.querySelectorAll("[data-testid=pv-row]")].map((r) => [...r.querySelectorAll("td")].map((td) => td.textContent));
const message = () => document.querySelector("[data-testid=pv-message]")?.textContent ?? null;

describe("the review panel", () => {
  it("starts a review with the first profile, 30 seconds and 3 candidates", async () => {
    load();
    view = mount(<ReviewPanel />);
    await settle();
    expect(message()).toBe("読み筋はまだありません");
    fire(button("検討"), "click");
    await settle();
    expect(backend.current!.named("start_review")).toEqual([
      { settings: { engine_profile: "Tavum", engine_path: "/engines/tavum", engine_options: { Threads: { Int: 1 } }, think_time_ms: 30_000, multi_pv: 3 } },
    ]);
    expect(backend.current!.named("check_engine_profile_info")).toEqual([{ id: "p1" }]);
  });

  it("shows the live lines, the status and the running controls, and stops", async () => {
    load({ review: thinking([line(["▲７六歩", "△３四歩"], 120), line(["▲２六歩"], -900)]) });
    view = mount(<ReviewPanel />);
    await settle();
    expect(rows()).toEqual([
      ["1", "▲７六歩", "互角(+120)", "▲７六歩 △３四歩"],
      ["2", "▲２六歩", "後手優勢(-900)", "▲２六歩"],
    ]);
    expect(document.querySelector("[data-testid=pv-status]")!.textContent).toBe("深さ:7 nps:2k ノード数:2.5M 思考時間:0.0s");
    const thinkTime = document.querySelector<HTMLSelectElement>("select[aria-label=思考時間]")!;
    act(() => {
      thinkTime.value = "0";
      thinkTime.dispatchEvent(new Event("change", { bubbles: true }));
    });
    await settle();
    expect(backend.current!.named("update_review_settings")).toEqual([
      { settings: { engine_profile: "Tavum", engine_path: "/engines/tavum", engine_options: { Threads: { Int: 1 } }, think_time_ms: 0, multi_pv: 3 } },
    ]);
    fire(button("停止"), "click");
    await settle();
    expect(backend.current!.named("stop_review")).toEqual([{}]);
  });

  it("keeps the chosen think time and candidate count when the panel is made anew for another record", async () => {
    load({ review: thinking([line(["▲７六歩"], 10)]) });
    view = mount(<ReviewPanel />);
    await settle();
    const choose = (label: string, value: string) =>
      act(() => {
        const select = document.querySelector<HTMLSelectElement>(`select[aria-label=${label}]`)!;
        select.value = value;
        select.dispatchEvent(new Event("change", { bubbles: true }));
      });
    choose("思考時間", "10000");
    choose("候補", "5");
    view.unmount();
    load({ root: "another" });
    view = mount(<ReviewPanel />);
    await settle();
    fire(button("検討"), "click");
    await settle();
    expect(backend.current!.named("start_review")).toEqual([{ settings: expect.objectContaining({ think_time_ms: 10_000, multi_pv: 5 }) }]);
  });

  it("notes that an engine without MultiPV gives one line, and only for such an engine", async () => {
    const note = () => document.querySelector("[data-testid=pv-note]")?.textContent ?? null;
    const single = { ...ready, info: { Fetched: { engine_name: "G", author: null, options: { USI_Hash: { Spin: {} } } } } } as unknown as EngineProfileEntry;
    load({ profiles: [single], review: thinking([line(["▲７六歩"], 10)]) });
    view = mount(<ReviewPanel />);
    await settle();
    expect(rows()).toHaveLength(1);
    expect(note()).toBe("このエンジンは候補手を1つだけ返します（MultiPV に対応していません）");
    view.unmount();
    const multi = { ...ready, info: { Fetched: { engine_name: "T", author: null, options: { MultiPV: { Spin: {} } } } } } as unknown as EngineProfileEntry;
    load({ profiles: [multi], review: thinking([line(["▲７六歩"], 10)]) });
    view = mount(<ReviewPanel />);
    await settle();
    expect(note()).toBeNull();
  });

  it("asks before overwriting stored results, and starts only on 続行", async () => {
    const stored = { n1: { Review: { profile_name: "Other", search_info: { depth: 3, nodes: 10, nps: 5, time: 100 } } } };
    load({ confirm: true, analyses: stored });
    view = mount(<ReviewPanel />);
    await settle();
    fire(button("検討"), "click");
    const dialog = () => document.querySelector("[data-testid=overwrite-dialog]");
    expect(dialog()!.textContent).toContain("既に解析・検討データがあります。新しい解析・検討を開始すると、 既存のデータの一部が上書きされます。続行しますか？");
    fire(button("キャンセル"), "click");
    expect(dialog()).toBeNull();
    fire(button("検討"), "click");
    fire(button("続行"), "click");
    await settle();
    expect(backend.current!.named("start_review")).toHaveLength(1);
  });

  it("shows a stored game's two sides and a game end's reason", async () => {
    const game = { Game: { black: { profile_name: "A", display_pvs: [line(["▲７六歩"], 50)], is_ponder: false }, white: { profile_name: "B", display_pvs: [line(["△３四歩"], 40)], is_ponder: true } } };
    backend.current!.answers.set("get_display_pvs_for_node", () => ({ ok: true, value: game }));
    load({ analyses: { n1: { Game: { black: null, white: null } } } });
    view = mount(<ReviewPanel />);
    await settle();
    expect(rows().map((r) => r[0])).toEqual(["☗", "☖先読"]);
    expect(document.querySelector<HTMLElement>("col")!.style.width, "the rank column holds the ponder mark").toBe("56px");

    view.unmount();
    backend.current!.answers.set("get_display_pvs_for_node", () => ({ ok: false, value: "gone" }));
    load({ gameEnd: true });
    view = mount(<ReviewPanel />);
    await settle();
    expect(message()).toBe("終局（投了）");
    expect(button("検討")!.disabled).toBe(true);
    expect(button("検討")!.parentElement!.querySelector("[role=tooltip]")!.textContent).toBe("終局局面では検討できません");
  });

  it("without a profile offers the setup guide and no review button", async () => {
    load({ profiles: [] });
    view = mount(<ReviewPanel />);
    await settle();
    expect(document.querySelector("[data-testid=review-toolbar]")!.textContent).toContain("検討するにはエンジンプロファイルの設定が必要です。");
    expect(button("検討")).toBeUndefined();
    fire(button("設定ガイド"), "click");
    await settle();
    expect(backend.current!.named("plugin:opener|open_url")).toEqual([{ url: expect.stringMatching(/\/help\/setup-guide\/$/) }]);
    // The record actions work without an engine: the paste asks the backend for the clipboard's record.
    fire(document.querySelector("button[aria-label=その他]"), "click");
    fire([...document.querySelectorAll("[role=menuitem]")].find((item) => item.textContent === "貼付"), "click");
    await settle();
    await settle();
    expect(backend.current!.named("load_kifu_from_clipboard")).toHaveLength(1);
  });

  it("tells an engine error once until another phase comes between, with the engine and the reason", async () => {
    load({ review: { phase: { Error: "Engine process exited" }, settings: {}, target_node_id: null } as never });
    view = mount(<ReviewPanel />);
    await settle();
    load({ review: { phase: { Error: "Engine process exited" }, settings: {}, target_node_id: null } as never });
    await settle();
    expect(toastStore.getState().toasts).toHaveLength(1);
    expect(toastStore.getState().toasts[0]!.title).toBe("Tavum: エンジンでエラーが発生しました: Engine process exited");
    load({ review: { phase: "Stopped", settings: {}, target_node_id: null } as never });
    load({ review: { phase: { Error: "Engine process exited" }, settings: {}, target_node_id: null } as never });
    await settle();
    expect(toastStore.getState().toasts).toHaveLength(2);
  });

  it("keeps the engine choice by name, checks each newly chosen engine once, and locks it while a review runs", async () => {
    const second = { ...ready, id: "p2", name: "Second", path: "/engines/second" } as EngineProfileEntry;
    load({ profiles: [ready, second] });
    view = mount(<ReviewPanel />);
    await settle();
    const select = () => document.querySelector<HTMLSelectElement>("select[aria-label=エンジン]")!;
    const choose = (name: string) =>
      act(() => {
        select().value = name;
        select().dispatchEvent(new Event("change", { bubbles: true }));
      });
    expect([...select().options].map((o) => o.value)).toEqual(["Tavum", "Second"]);
    choose("Second");
    await settle();
    load({ profiles: [ready, second] });
    await settle();
    expect(select().value).toBe("Second");
    expect(backend.current!.named("check_engine_profile_info")).toEqual([{ id: "p1" }, { id: "p2" }]);
    // The chosen profile removed: the first one is chosen and checked again.
    load({ profiles: [ready] });
    await settle();
    expect(select().value).toBe("Tavum");
    expect(backend.current!.named("check_engine_profile_info")).toEqual([{ id: "p1" }, { id: "p2" }, { id: "p1" }]);
    load({ profiles: [ready], review: thinking([]) });
    await settle();
    expect(select().disabled).toBe(true);
  });

  it("shows the stored status only for an analysis made with the chosen engine", async () => {
    const review = (profileName: string) => ({
      n1: { Review: { profile_name: profileName, search_info: { depth: 9, nodes: 1_000_000, nps: 2500, time: 12_345 } } },
    });
    backend.current!.answers.set("get_display_pvs_for_node", () => ({ ok: true, value: { Review: { profile_name: "Tavum", display_pvs: [line(["▲７六歩"], 30)] } } }));
    const status = () => document.querySelector("[data-testid=pv-status]")?.textContent ?? null;
    load({ analyses: review("Tavum") });
    view = mount(<ReviewPanel />);
    await settle();
    expect(rows()).toEqual([["1", "▲７六歩", "互角(+30)", "▲７六歩"]]);
    expect(status()).toBe("深さ:9 nps:3k ノード数:1.0M 思考時間:12.3s");
    load({ analyses: review("Other") });
    await settle();
    expect(status()).toBeNull();
  });

  it("opens the comment editor for the current node and sends what is typed", async () => {
    load();
    view = mount(<ReviewPanel />);
    await settle();
    const editor = () => document.querySelector<HTMLTextAreaElement>("[data-testid=current-comment]");
    expect(editor()).toBeNull();
    // Nothing is laid out here, so the actions sit in the overflow menu.
    const toggle = () => {
      fire(document.querySelector("button[aria-label=その他]"), "click");
      fire([...document.querySelectorAll("[role=menuitem]")].find((item) => item.textContent === "コメント"), "click");
    };
    toggle();
    expect(editor()).not.toBeNull();
    type(editor()!, "好手");
    focusOut(editor()!);
    await settle();
    expect(backend.current!.named("set_comment")).toEqual([{ nodeId: "n1", comment: "好手" }]);
    toggle();
    expect(editor()).toBeNull();
  });
});

describe("the rows held over an empty spell", () => {
  const moves = () => rows().map((r) => r[1]);
  const live = (move: string) => thinking([line([move], 10)]);
  type Step = [what: string, act: () => void, expected: string[]];
  const later = (ms: number) => () => act(() => vi.advanceTimersByTime(ms));
  it.each<[string, Step[]]>([
    [
      "the old rows stay for 600 ms, then the empty table shows",
      [
        ["a new position without lines", () => load({ review: thinking([]) }), ["▲７六歩"]],
        ["599 ms later", later(599), ["▲７六歩"]],
        ["600 ms later", later(1), []],
      ],
    ],
    [
      "new rows replace the held ones at once and end the wait",
      [
        ["a new position without lines", () => load({ review: thinking([]) }), ["▲７六歩"]],
        ["300 ms later", later(300), ["▲７六歩"]],
        ["its first line", () => load({ review: live("▲２六歩") }), ["▲２六歩"]],
        ["the old wait's end", later(400), ["▲２六歩"]],
      ],
    ],
    [
      "another record drops the old record's rows at once",
      [["another record opened", () => load({ review: thinking([]), root: "another" }), []]],
    ],
  ])("%s", (_, steps) => {
    vi.useFakeTimers();
    try {
      load({ review: live("▲７六歩") });
      view = mount(<ReviewPanel />);
      expect(moves()).toEqual(["▲７六歩"]);
      for (const [what, step, expected] of steps) {
        step();
        expect(moves(), what).toEqual(expected);
      }
    } finally {
      vi.useRealTimers();
    }
  });
});
