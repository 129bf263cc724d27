// @vitest-environment happy-dom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ActiveSessionSnapshot, AppSnapshot, EngineProfileEntry, MoveListItem } from "../../generated/commands";
import { appStore } from "../../store/appStore";
import { appSnapshot, profile, workspace } from "../../store/testSnapshots";
import { toastStore } from "../../store/toastStore";
import { fakeBackend, fire, mount, settle, type } from "../kifu/domTestKit";

const backend = vi.hoisted(() => ({ current: null as ReturnType<typeof import("../kifu/domTestKit").fakeBackend> | null }));
vi.mock("../../bridge", () => ({
  invoke: (cmd: string, args: Record<string, unknown>) => backend.current!.invoke(cmd, args),
  listen: () => () => undefined,
}));
const { AnalysisDialog } = await import("./AnalysisDialog");

const ready = {
  ...profile("p1", "Tavum", { Fetched: { engine_name: "T", author: null, options: {} } } as never, "/engines/tavum"),
  option_values: { Threads: { Int: 1 } },
} as EngineProfileEntry;
// The move list of a record whose start position has SFEN move number `first`, with `moves` moves.
const items = (first: number, moves: number) =>
  Array.from({ length: moves + 1 }, (_, i) => ({ node_id: `n${first + i}`, sibling_ids: [], ply: first + i, is_game_end: false }) as unknown as MoveListItem);

function load(o: { first?: number; moves?: number; analyses?: Record<string, unknown>; confirm?: boolean; saved?: unknown } = {}) {
  const ws = workspace(o.analyses as never, { move_list: { items: items(o.first ?? 1, o.moves ?? 20), current_index: 0 } });
  const snapshot = appSnapshot({ KifuEdit: { workspace: ws, review: null } } as unknown as ActiveSessionSnapshot, [ready]) as AppSnapshot;
  (snapshot.file as { confirm_analysis_overwrite: boolean }).confirm_analysis_overwrite = o.confirm ?? false;
  (snapshot.session as { settings: unknown }).settings = { kifu_edit: {}, start_position_edit: {}, game: { ponder: true }, analysis: o.saved ?? null };
  act(() => appStore.getState().initialize(snapshot));
}

const field = (label: string) => document.querySelector<HTMLInputElement>(`input[aria-label=${label}]`)!;
const select = (label: string) => document.querySelector<HTMLSelectElement>(`select[aria-label=${label}]`)!;
const button = (text: string) => [...document.querySelectorAll("button")].find((b) => b.textContent === text);
const within = (testId: string, text: string) =>
  [...document.querySelectorAll(`[data-testid=${testId}] button`)].find((b) => b.textContent === text);
const toasts = () => toastStore.getState().toasts.map((t) => t.title);
function commit(label: string, value: string) {
  type(field(label), value);
  act(() => field(label).dispatchEvent(new FocusEvent("focusout", { bubbles: true })));
}

// The dialog as the title bar keeps it: mounted once, opened and closed.
function dialogHost() {
  let open = false;
  const view = mount(<AnalysisDialog open={false} onClose={() => setOpen(false)} />);
  function setOpen(next: boolean) {
    open = next;
    view.rerender(<AnalysisDialog open={open} onClose={() => setOpen(false)} />);
  }
  return { view, setOpen, isOpen: () => open };
}

let host: ReturnType<typeof dialogHost>;
beforeEach(() => {
  backend.current = fakeBackend();
  act(() => toastStore.setState({ toasts: [] }));
});
afterEach(() => host?.view.unmount());

describe("the analysis dialog", () => {
  it("starts an analysis of the chosen range with the saved settings kept beside it", async () => {
    load({ saved: { engine_profile: "Tavum", think_time_ms: 7000, multi_pv: 2 } });
    host = dialogHost();
    host.setOpen(true);
    await settle();
    expect([field("開始手数").value, field("終了手数").value]).toEqual(["0", "20"]);
    expect(select("思考時間").value).toBe("3"); // 7 seconds is no option
    expect(select("候補手").value).toBe("2");
    commit("開始手数", "4");
    commit("終了手数", "9");
    fire(button("解析開始"), "click");
    await settle();
    expect(host.isOpen()).toBe(false);
    expect(backend.current!.named("update_session_settings")).toEqual([
      {
        settings: {
          kifu_edit: {},
          start_position_edit: {},
          game: { ponder: true },
          analysis: {
            engine_profile: "Tavum",
            engine_path: "/engines/tavum",
            engine_options: { Threads: { Int: 1 } },
            think_time_ms: 3000,
            start_ply: 4,
            end_ply: 9,
            multi_pv: 2,
          },
        },
      },
    ]);
    expect(backend.current!.named("start_session")).toEqual([{ sessionType: "Analysis" }]);
    expect(toasts()).toEqual(["解析を開始しました"]);
  });

  it("clamps both fields to the record shown at each opening, a record without moves too", async () => {
    load({ moves: 20 });
    host = dialogHost();
    host.setOpen(true);
    await settle();
    commit("開始手数", "12");
    commit("終了手数", "18");
    host.setOpen(false);

    load({ moves: 0 });
    host.setOpen(true);
    await settle();
    expect([field("開始手数").value, field("終了手数").value]).toEqual(["0", "0"]);
    fire(button("解析開始"), "click");
    await settle();
    const sent = backend.current!.named("update_session_settings")[0] as { settings: { analysis: { start_ply: number; end_ply: number } } };
    expect([sent.settings.analysis.start_ply, sent.settings.analysis.end_ply]).toEqual([0, 0]);
  });

  it("counts a record that starts at move 37 from 36, and holds a number until it is typed out", async () => {
    load({ first: 37, moves: 10 });
    host = dialogHost();
    host.setOpen(true);
    await settle();
    expect([field("開始手数").value, field("終了手数").value]).toEqual(["36", "46"]);
    // "4" on the way to "40" is below the record's first move; only the finished number counts.
    type(field("開始手数"), "4");
    expect(field("開始手数").value).toBe("4");
    commit("開始手数", "40");
    expect(field("開始手数").value).toBe("40");
    commit("終了手数", "38");
    expect([field("開始手数").value, field("終了手数").value]).toEqual(["38", "38"]);
  });

  it("asks before overwriting stored results, and its キャンセル returns to the dialog", async () => {
    load({ confirm: true, analyses: { n3: { Review: { profile_name: "Tavum", search_info: {} } } } });
    host = dialogHost();
    host.setOpen(true);
    await settle();
    fire(button("解析開始"), "click");
    await settle();
    expect(document.querySelector("[data-testid=overwrite-dialog]")).not.toBeNull();
    fire(within("overwrite-dialog", "キャンセル"), "click");
    expect(document.querySelector("[data-testid=overwrite-dialog]")).toBeNull();
    expect(document.querySelector("[data-testid=analysis-dialog]")).not.toBeNull();
    expect(backend.current!.calls.filter((c) => c.cmd === "start_session")).toEqual([]);

    fire(button("解析開始"), "click");
    fire(button("続行"), "click");
    await settle();
    expect(host.isOpen()).toBe(false);
    expect(backend.current!.named("start_session")).toEqual([{ sessionType: "Analysis" }]);
  });

  it("cannot start without a profile, and says so", async () => {
    const ws = workspace({}, { move_list: { items: items(1, 3), current_index: 0 } });
    act(() => appStore.getState().initialize(appSnapshot({ KifuEdit: { workspace: ws, review: null } } as unknown as ActiveSessionSnapshot, []) as AppSnapshot));
    host = dialogHost();
    host.setOpen(true);
    await settle();
    expect(button("解析開始")!.disabled).toBe(true);
    expect(select("エンジン").disabled).toBe(true);
    expect(select("エンジン").textContent).toBe("プロファイルなし");
    expect(document.body.textContent).toContain("エンジンプロファイルがありません。設定から追加してください。");
  });

  it("reports a failed settings update and starts nothing", async () => {
    load();
    backend.current!.answers.set("update_session_settings", () => ({ ok: false, value: { InvalidOperation: "no" } }));
    host = dialogHost();
    host.setOpen(true);
    await settle();
    fire(button("解析開始"), "click");
    await settle();
    expect(backend.current!.named("plugin:log|log")).toEqual([
      { level: 5, message: 'Failed to update settings: {"InvalidOperation":"no"}' },
    ]);
    expect(toasts()).toEqual(["設定の更新に失敗しました"]);
    expect(backend.current!.named("start_session")).toEqual([]);
  });
});
