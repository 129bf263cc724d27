// @vitest-environment happy-dom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ActiveSessionSnapshot, GameEnd, GameSessionSnapshot } from "../../generated/commands";
import { appStore } from "../../store/appStore";
import { appSnapshot, kifuEdit, workspace } from "../../store/testSnapshots";
import { toastStore } from "../../store/toastStore";
import { fakeBackend, fire, mount, settle } from "../kifu/domTestKit";
import { gameEndStore } from "../../store/gameStores";

const backend = vi.hoisted(() => ({ current: null as ReturnType<typeof import("../kifu/domTestKit").fakeBackend> | null }));
vi.mock("../../bridge", () => ({
  invoke: (cmd: string, args: Record<string, unknown>) => backend.current!.invoke(cmd, args),
  listen: () => () => undefined,
}));
const { GamePanel } = await import("./GamePanel");
const { GameEndDialog } = await import("./GameEndDialog");

const condition = { king_in_enemy_territory: false, not_in_check: true, piece_count: 3, piece_count_required: 10, points: 12, points_required: 24, can_declare: false };

function game(fields: Partial<GameSessionSnapshot> = {}, clock: Partial<GameSessionSnapshot["clock"]> = {}): GameSessionSnapshot {
  return {
    workspace: workspace(),
    config: {
      players: { black: "Human", white: "Engine" },
      time_control: { black_time_ms: 600_000, white_time_ms: 600_000, byoyomi_ms: 30_000, increment_ms: null, black_unlimited: false, white_unlimited: true },
      starting_position: "Hirate",
    },
    state: { Playing: { current_turn: "Black" } },
    players: { black: { name: null }, white: { name: "Tavum Engine" } },
    clock: {
      black_main_remaining: 10_000,
      black_byoyomi_remaining: 30_000,
      white_main_remaining: 86_400_000,
      white_byoyomi_remaining: 30_000,
      running_for: "Black",
      ...clock,
    },
    black_engine_thinking: null,
    white_engine_thinking: null,
    game_end: null,
    moves_played: 0,
    black_impasse: condition,
    white_impasse: condition,
    ...fields,
  } as unknown as GameSessionSnapshot;
}
const show = (snapshot: GameSessionSnapshot) =>
  act(() => appStore.getState().initialize(appSnapshot({ Game: snapshot } as unknown as ActiveSessionSnapshot)));

let view: ReturnType<typeof mount>;
beforeEach(() => {
  backend.current = fakeBackend();
  act(() => toastStore.setState({ toasts: [] }));
  act(() => gameEndStore.getState().close());
  act(() => appStore.getState().setEvalDisplayVisible(true));
});
afterEach(() => {
  view?.unmount();
  vi.useRealTimers();
});

const button = (text: string) => [...document.querySelectorAll("button")].find((b) => b.textContent === text);
const clockOf = (side: "black" | "white") => document.querySelector(`[data-testid=clock-${side}]`)!;
const endDialog = () => document.querySelector<HTMLElement>("[data-testid=game-end-dialog]");
const toasts = () => toastStore.getState().toasts.map((t) => t.title);

describe("the game panel's clocks", () => {
  it("shows main time above the byoyomi, counts down the running side and marks the byoyomi", () => {
    vi.useFakeTimers();
    show(game());
    view = mount(<GamePanel />);
    expect(clockOf("black").querySelector("[data-testid=clock-time]")!.textContent).toBe("00:10");
    expect(clockOf("black").textContent).not.toContain("秒読み");
    expect(clockOf("white").querySelector("[data-testid=clock-time]")!.textContent).toBe("無制限");
    act(() => vi.advanceTimersByTime(1_000));
    expect(clockOf("black").querySelector("[data-testid=clock-time]")!.textContent).toBe("00:09");
    // Main time used up: the byoyomi counts.
    show(game({}, { black_main_remaining: 0, black_byoyomi_remaining: 30_000 }));
    expect(clockOf("black").querySelector("[data-testid=clock-time]")!.textContent).toBe("00:30");
    expect(clockOf("black").textContent).toContain("秒読み");
    // The clock stops with the running side; an unlimited side never counts.
    show(game({}, { black_main_remaining: 0, black_byoyomi_remaining: 30_000, running_for: "White" }));
    act(() => vi.advanceTimersByTime(2_000));
    expect(clockOf("black").querySelector("[data-testid=clock-time]")!.textContent).toBe("00:30");
    expect(clockOf("white").querySelector("[data-testid=clock-time]")!.textContent).toBe("無制限");
  });

  it("counts through the backend's margin second after the time is gone, marked 猶予, and no further", () => {
    vi.useFakeTimers();
    show(game({}, { black_main_remaining: 0, black_byoyomi_remaining: 500 }));
    view = mount(<GamePanel />);
    const margin = () => clockOf("black").querySelector("[data-testid=clock-margin]");
    act(() => vi.advanceTimersByTime(500));
    expect(clockOf("black").querySelector("[data-testid=clock-time]")!.textContent).toBe("00:00");
    expect(margin()).toBeNull();
    act(() => vi.advanceTimersByTime(100));
    expect(margin()!.textContent).toBe("猶予");
    expect(clockOf("black").textContent).not.toContain("秒読み");
    act(() => vi.advanceTimersByTime(5_000));
    expect(clockOf("black").querySelector("[data-testid=clock-time]")!.textContent).toBe("00:00");
    expect(margin()).not.toBeNull();
  });

  it("without a time control shows only the move number", () => {
    show(game({ config: { ...game().config, time_control: null }, moves_played: 4 }));
    view = mount(<GamePanel />);
    expect(document.querySelector("[data-testid=game-clocks]")).toBeNull();
    expect(document.querySelector("[data-testid=move-number]")!.textContent).toBe("5手目");
  });
});

describe("the game panel's controls", () => {
  it("two humans get no 即指し and no eye, and the table says there is no thinking", () => {
    show(game({ config: { ...game().config, players: { black: "Human", white: "Human" } } }));
    view = mount(<GamePanel />);
    expect(button("即指し")).toBeUndefined();
    expect(document.querySelector("[aria-label=評価値を隠す]")).toBeNull();
    expect(document.querySelector("[data-testid=pv-message]")!.textContent).toBe("エンジンの思考はありません");
  });

  it("resigns for the side to move after the question", async () => {
    show(game({ state: { Playing: { current_turn: "Black" } } }));
    view = mount(<GamePanel />);
    fire(button("投了"), "click");
    expect(document.querySelector("[data-testid=resign-dialog]")!.textContent).toContain("投了すると対局は終了します。");
    fire(button("投了する"), "click");
    await settle();
    expect(backend.current!.named("resign")).toEqual([{ color: "Black" }]);
    expect(toasts()).toEqual(["投了しました"]);
  });

  it("a refused take-back is told and logged", async () => {
    backend.current!.answers.set("take_back", () => ({ ok: false, value: { InvalidOperation: "あなたの手番ではありません" } }));
    show(game({ moves_played: 2 }));
    view = mount(<GamePanel />);
    fire(button("待った"), "click");
    await settle();
    expect(backend.current!.named("take_back")).toEqual([{ moveCount: 2 }]);
    expect(toasts()).toEqual(["待ったに失敗しました"]);
  });

  it("shows both sides' declaration conditions after a steady hover of 入玉宣言", () => {
    vi.useFakeTimers();
    const ready = { king_in_enemy_territory: true, not_in_check: true, piece_count: 10, piece_count_required: 10, points: 27, points_required: 27, can_declare: true };
    show(game({ black_impasse: ready }));
    view = mount(<GamePanel />);
    const anchor = button("入玉宣言")!.parentElement!;
    act(() => void anchor.dispatchEvent(new PointerEvent("pointerover", { bubbles: true })));
    act(() => vi.advanceTimersByTime(600));
    expect(document.querySelector("[data-testid=impasse-card]")).toBeNull();
    act(() => vi.advanceTimersByTime(100));
    const lines = [...document.querySelectorAll("[data-testid=impasse-condition]")].map((side) => [...side.children].map((line) => line.textContent));
    expect(lines).toEqual([
      ["先手: 宣言可", "○ 玉が敵陣内", "○ 王手ではない", "○ 敵陣の駒: 10枚 (10枚以上)", "○ 点数: 27点 (27点以上)"],
      ["後手: 宣言不可", "× 玉が敵陣内", "○ 王手ではない", "× 敵陣の駒: 3枚 (10枚以上)", "× 点数: 12点 (24点以上)"],
    ]);
    act(() => void anchor.dispatchEvent(new PointerEvent("pointerout", { bubbles: true })));
    act(() => vi.advanceTimersByTime(300));
    expect(document.querySelector("[data-testid=impasse-card]")).toBeNull();
  });

  it("hides and shows the evaluations with the eye", () => {
    show(game({ state: { Playing: { current_turn: "White" } } }));
    view = mount(<GamePanel />);
    fire(document.querySelector("[aria-label=評価値を隠す]"), "click");
    expect(appStore.getState().evalDisplayVisible).toBe(false);
    expect(document.querySelector("[data-testid=pv-message]")!.textContent).toBe("評価値は非表示です\nツールバーの目のアイコンで切り替えられます");
  });
});

describe("the game's end", () => {
  const resigned: GameEnd = { reason: "Resign", result: { Win: "White" } } as GameEnd;

  it("opens the end dialog once and leaves for record editing once when closed", async () => {
    show(game());
    view = mount(
      <>
        <GamePanel />
        <GameEndDialog />
      </>,
    );
    expect(endDialog()).toBeNull();
    show(game({ game_end: resigned }));
    expect(endDialog()!.textContent).toContain("後手の勝ち");
    expect(endDialog()!.textContent).toContain("終局理由: 投了");
    expect(document.querySelector("[data-testid=game-status]")!.textContent).toBe("終局 後手の勝ち 投了");
    fire(button("終了"), "click");
    act(() => void window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" })));
    await settle();
    expect(backend.current!.named("start_session")).toEqual([{ sessionType: "KifuEdit" }]);
    // A later change of the end does not bring the dialog back.
    show(game({ game_end: { reason: "TimeUp", result: { Win: "Black" } } as GameEnd }));
    expect(endDialog()).toBeNull();
    expect(document.querySelector("[data-testid=game-status]")!.textContent).toBe("終局 後手の勝ち 投了");
  });

  it("an engine failure ends with its toast", () => {
    show(game({ game_end: { reason: "EngineFailed", result: { Win: "Black" } } as GameEnd }));
    view = mount(
      <>
        <GamePanel />
        <GameEndDialog />
      </>,
    );
    expect(toasts()).toEqual(["エンジンエラーで対局を終了しました"]);
    expect(endDialog()!.querySelector(".gp-end-result")).toBeNull();
    expect(endDialog()!.textContent).toContain("終局理由: エンジンエラー");
  });

  it("an abort shows its end although the backend is back in record editing", async () => {
    backend.current!.answers.set("abort_game", () => {
      act(() => appStore.getState().initialize(appSnapshot(kifuEdit())));
      return { ok: true, value: { reason: "Aborted", result: "Draw" } };
    });
    show(game());
    view = mount(
      <>
        <GamePanel />
        <GameEndDialog />
      </>,
    );
    fire(button("中断"), "click");
    fire(button("中断する"), "click");
    await settle();
    expect(toasts()).toEqual(["対局中断: 中断"]);
    expect(endDialog()!.textContent).toContain("終局理由: 中断");
    expect(endDialog()!.querySelector(".gp-end-result")).toBeNull();
    fire(button("終了"), "click");
    await settle();
    expect(endDialog()).toBeNull();
    expect(backend.current!.named("start_session")).toEqual([]);
  });
});
