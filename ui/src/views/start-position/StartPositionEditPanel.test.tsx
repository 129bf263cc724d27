// @vitest-environment happy-dom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ActiveSessionSnapshot } from "../../generated/commands";
import { appStore } from "../../store/appStore";
import { appSnapshot, workspace } from "../../store/testSnapshots";
import { toastStore } from "../../store/toastStore";
import { fakeBackend, fire, mount, settle } from "../kifu/domTestKit";

const backend = vi.hoisted(() => ({ current: null as ReturnType<typeof import("../kifu/domTestKit").fakeBackend> | null }));
vi.mock("../../bridge", () => ({
  invoke: (cmd: string, args: Record<string, unknown>) => backend.current!.invoke(cmd, args),
  listen: () => () => undefined,
}));
const { StartPositionEditPanel } = await import("./StartPositionEditPanel");

function edit({ errors = [] as unknown[], turn = "Black", king = { black_is_gyoku: true, white_is_gyoku: false } } = {}) {
  const ws = workspace({}, { turn });
  (ws.kifu as unknown as Record<string, unknown>).king_display = king;
  const active = { StartPositionEdit: { workspace: ws, validation_errors: errors } } as unknown as ActiveSessionSnapshot;
  act(() => appStore.getState().initialize(appSnapshot(active)));
}

let view: ReturnType<typeof mount>;
beforeEach(() => {
  backend.current = fakeBackend();
  act(() => toastStore.setState({ toasts: [] }));
});
afterEach(() => view?.unmount());

const button = (text: string, root: ParentNode = document) =>
  [...root.querySelectorAll("button")].find((b) => b.textContent === text)!;
const panel = () => document.querySelector<HTMLElement>("[data-testid=start-position-panel]")!;
const resetDialog = () => document.querySelector<HTMLElement>("[data-testid=reset-dialog]");
const pressed = (testId: string) =>
  [...document.querySelectorAll(`[data-testid=${testId}] button`)].map((b) => [b.textContent, b.getAttribute("aria-pressed")]);
const finishButton = () => button("確定", panel());
const tooltipOf = (b: HTMLElement) => b.parentElement!.querySelector("[role=tooltip]")!.textContent;

describe("the start-position edit panel", () => {
  it("shows the first problem and keeps 確定 shut until it is mended", () => {
    edit({ errors: [{ DoublePawn: { file: 5, color: "先手" } }, { KingInCheck: { color: "後手" } }] });
    view = mount(<StartPositionEditPanel />);
    expect(document.querySelector("[data-testid=start-position-error]")!.textContent).toBe("5筋に二歩があります");
    expect(finishButton().disabled).toBe(true);
    expect(tooltipOf(finishButton())).toBe("エラーを解消してください");
    edit();
    expect(document.querySelector("[data-testid=start-position-error]")).toBeNull();
    expect(finishButton().disabled).toBe(false);
    expect(tooltipOf(finishButton())).toBe("開始局面を確定");
  });

  it("sends the other side to move, and nothing for the side already chosen", () => {
    edit({ turn: "White" });
    view = mount(<StartPositionEditPanel />);
    expect(pressed("spe-turn")).toEqual([["先手", "false"], ["後手", "true"]]);
    fire(button("後手", document.querySelector("[data-testid=spe-turn]")!), "click");
    fire(button("先手", document.querySelector("[data-testid=spe-turn]")!), "click");
    expect(backend.current!.named("set_turn")).toEqual([{ turn: "Black" }]);
  });

  it("sends which side writes 玉", () => {
    edit();
    view = mount(<StartPositionEditPanel />);
    expect(pressed("spe-king")).toEqual([["先手", "true"], ["後手", "false"]]);
    fire(button("後手", document.querySelector("[data-testid=spe-king]")!), "click");
    expect(backend.current!.named("set_king_display")).toEqual([{ setting: { black_is_gyoku: false, white_is_gyoku: true } }]);
  });

  it("asks before a reset, and sends it only on 適用", async () => {
    edit();
    view = mount(<StartPositionEditPanel />);
    fire(button("駒なし"), "click");
    expect(resetDialog()!.textContent).toContain("現在の盤面を破棄して「駒なし」の初期配置に変更します。");
    fire(button("キャンセル", resetDialog()!), "click");
    expect(resetDialog()).toBeNull();
    fire(button("香落ち"), "click");
    fire(resetDialog()!.querySelector("[aria-label=閉じる]"), "click");
    expect(resetDialog()).toBeNull();
    fire(button("詰将棋"), "click");
    act(() => void window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" })));
    expect(resetDialog()).toBeNull();
    expect(backend.current!.calls).toEqual([]);

    fire(button("駒なし"), "click");
    fire(button("適用"), "click");
    await settle();
    fire(button("二枚落ち"), "click");
    fire(button("適用"), "click");
    await settle();
    expect(resetDialog()).toBeNull();
    expect(backend.current!.calls).toEqual([
      { cmd: "apply_board_preset", args: { preset: "Empty" } },
      { cmd: "apply_handicap", args: { handicap: "Dropped2" } },
    ]);
  });

  it("cancels, and finishes with a toast only when the backend refuses", async () => {
    edit();
    view = mount(<StartPositionEditPanel />);
    fire(button("キャンセル", panel()), "click");
    fire(finishButton(), "click");
    await settle();
    expect(backend.current!.calls.map((c) => c.cmd)).toEqual(["cancel_start_position_edit", "finish_start_position_edit"]);
    expect(toastStore.getState().toasts).toEqual([]);

    backend.current!.answers.set("finish_start_position_edit", () => ({ ok: false, value: { InvalidPosition: "二歩" } }));
    fire(finishButton(), "click");
    await settle();
    expect(toastStore.getState().toasts.map((t) => t.title)).toEqual(["初期局面の確定に失敗しました"]);
    expect(backend.current!.named("plugin:log|log")).toEqual([
      { level: 5, message: 'Failed to confirm start position: {"InvalidPosition":"二歩"}' },
    ]);
  });
});
