// @vitest-environment happy-dom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ActiveSessionSnapshot, AnalysisPhase, AnalysisProgress, AppSnapshot } from "../../generated/commands";
import { appStore } from "../../store/appStore";
import { appSnapshot, workspace } from "../../store/testSnapshots";
import { toastStore } from "../../store/toastStore";
import { fakeBackend, fire, mount, settle } from "../kifu/domTestKit";

const backend = vi.hoisted(() => ({ current: null as ReturnType<typeof import("../kifu/domTestKit").fakeBackend> | null }));
vi.mock("../../bridge", () => ({
  invoke: (cmd: string, args: Record<string, unknown>) => backend.current!.invoke(cmd, args),
  listen: () => () => undefined,
}));
const { AnalysisProgressPanel } = await import("./AnalysisProgressPanel");

const settings = { engine_profile: "Tavum", engine_path: "/e", engine_options: {}, think_time_ms: 3000, start_ply: 0, end_ply: null, multi_pv: 1 };
const line = (texts: string[], cp: number) => ({ move_texts: texts, moves: [], score: [cp, "CpExact"], text: null, terminal: null });
const running = (index: number): AnalysisPhase => ({ Running: { total: 4, current_index: index, current_node_id: "n", current_info: null } });

function show(progress: Partial<AnalysisProgress>, analyses: Record<string, unknown> = {}) {
  const full: AnalysisProgress = {
    total: 4,
    completed: 0,
    current_node_id: null,
    current_info: null,
    current_display_pvs: [],
    phase: "Preparing",
    current_started_at: null,
    last_completed_node_id: null,
    ...progress,
  };
  const active = { Analysis: { workspace: workspace(analyses as never), settings, progress: full } } as unknown as ActiveSessionSnapshot;
  act(() => appStore.getState().initialize(appSnapshot(active) as AppSnapshot));
}

const text = (testId: string) => document.querySelector(`[data-testid=${testId}]`)?.textContent ?? null;
const button = (label: string) => [...document.querySelectorAll("button")].find((b) => b.textContent === label);
const toasts = () => toastStore.getState().toasts.map((t) => t.title);

let view: ReturnType<typeof mount>;
beforeEach(() => {
  backend.current = fakeBackend();
  act(() => toastStore.setState({ toasts: [] }));
});
afterEach(() => view?.unmount());

describe("the analysis progress panel", () => {
  it("shows the phase, the count, the summary, the bar and the lines of the position", async () => {
    show({
      phase: running(1),
      completed: 1,
      current_info: { depth: 9, nps: 1500, nodes: 2_500_000 } as never,
      current_display_pvs: [line(["▲７六歩", "△３四歩"], 120)] as never,
    });
    view = mount(<AnalysisProgressPanel />);
    await settle();
    expect(text("analysis-phase")).toBe("解析中");
    expect(text("analysis-count")).toBe("1/4");
    expect(text("analysis-summary")).toBe("Tavum | 3秒/手 | 候補1手 | 0〜最後手");
    expect(document.querySelector("[role=progressbar]")!.getAttribute("aria-valuenow")).toBe("25");
    expect(text("pv-row")).toContain("▲７六歩");
    expect(text("pv-status")).toBe("深さ:9 nps:2k ノード数:2.5M 思考時間:-");
  });

  it("shows the stored status of the last position done with the analysis's engine", async () => {
    const stored = { Review: { profile_name: "Tavum", search_info: { depth: 12, nps: 999, nodes: 1500, time: 2500 } } };
    show({ phase: "Stopping", completed: 2, last_completed_node_id: "n2" }, { n2: stored });
    view = mount(<AnalysisProgressPanel />);
    await settle();
    expect(text("analysis-phase")).toBe("終了中...");
    expect(text("pv-status")).toBe("深さ:12 nps:999 ノード数:2k 思考時間:2.5s");
    expect(text("pv-message")).toBe("読み筋はまだありません");
    expect(button("中断")!.disabled).toBe(true);

    show({ phase: "Stopping", last_completed_node_id: "n2" }, { n2: { Review: { ...stored.Review, profile_name: "Other" } } });
    await settle();
    expect(text("pv-status")).toBeNull();
  });

  it("returns to record editing once on completion, even when it is reported again", async () => {
    show({ phase: running(3), completed: 3 });
    view = mount(<AnalysisProgressPanel />);
    await settle();
    show({ phase: "Completed", completed: 4 });
    await settle();
    show({ phase: "Completed", completed: 4, current_display_pvs: [] });
    await settle();
    expect(backend.current!.named("start_session")).toEqual([{ sessionType: "KifuEdit" }]);
    expect(toasts()).toEqual(["解析が完了しました"]);
  });

  it("returns to record editing on an error, with its text shown", async () => {
    const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
    show({ phase: { Error: "engine exited" } });
    view = mount(<AnalysisProgressPanel />);
    await settle();
    expect(text("analysis-phase")).toBe("エラー: engine exited");
    expect(errors).toHaveBeenCalledWith("Analysis error:", "engine exited");
    expect(toasts()).toEqual(["解析中にエラーが発生しました"]);
    expect(backend.current!.named("start_session")).toEqual([{ sessionType: "KifuEdit" }]);
    errors.mockRestore();
  });

  it("stops after its question; 戻る only closes the question", async () => {
    show({ phase: running(0) });
    view = mount(<AnalysisProgressPanel />);
    await settle();
    fire(button("中断"), "click");
    expect(text("analysis-stop-dialog")).toContain("解析を中断しますか？ここまでの解析結果は保持されます。");
    fire(button("戻る"), "click");
    expect(text("analysis-stop-dialog")).toBeNull();
    expect(backend.current!.named("start_session")).toEqual([]);

    fire(button("中断"), "click");
    fire(button("中断する"), "click");
    await settle();
    expect(backend.current!.named("start_session")).toEqual([{ sessionType: "KifuEdit" }]);
    expect(toasts()).toEqual(["解析を中断しました"]);
  });

  it("tells a failed stop", async () => {
    backend.current!.answers.set("start_session", () => ({ ok: false, value: { InvalidOperation: "busy" } }));
    show({ phase: running(0) });
    view = mount(<AnalysisProgressPanel />);
    await settle();
    fire(button("中断"), "click");
    fire(button("中断する"), "click");
    await settle();
    expect(backend.current!.named("plugin:log|log")).toEqual([
      { level: 5, message: 'Failed to abort analysis: {"InvalidOperation":"busy"}' },
    ]);
    expect(toasts()).toEqual(["解析の中断に失敗しました"]);
  });
});
