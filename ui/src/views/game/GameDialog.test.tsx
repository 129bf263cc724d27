// @vitest-environment happy-dom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { EngineInfo, EngineProfileEntry } from "../../generated/commands";
import { appStore } from "../../store/appStore";
import { appSnapshot, kifuEdit, profile } from "../../store/testSnapshots";
import { fakeBackend, fire, mount, settle } from "../kifu/domTestKit";
import { gameDialogStore } from "../../store/gameStores";

const backend = vi.hoisted(() => ({ current: null as ReturnType<typeof import("../kifu/domTestKit").fakeBackend> | null }));
vi.mock("../../bridge", () => ({
  invoke: (cmd: string, args: Record<string, unknown>) => backend.current!.invoke(cmd, args),
  listen: () => () => undefined,
}));
const { GameDialog } = await import("./GameDialog");
const { fileActions } = await import("../../files/instances");

const fetched = { Fetched: { name: "x", author: "y", options: [] } } as unknown as EngineInfo;
const withProfiles = (profiles: EngineProfileEntry[]) => act(() => appStore.getState().initialize(appSnapshot(kifuEdit(), profiles)));

let view: ReturnType<typeof mount>;
beforeEach(() => {
  backend.current = fakeBackend();
  localStorage.clear();
});
afterEach(() => {
  view?.unmount();
  act(() => gameDialogStore.getState().hide());
  vi.restoreAllMocks();
});

const dialog = () => document.querySelector<HTMLElement>("[data-testid=game-dialog]");
const button = (text: string) => [...dialog()!.querySelectorAll("button")].find((b) => b.textContent === text)!;
const radio = (section: string, label: string) =>
  [...dialog()!.querySelectorAll(`[data-testid=${section}] label`)].find((l) => l.textContent === label)!.querySelector("input")!;
function choose(select: HTMLSelectElement, value: string) {
  act(() => {
    select.value = value;
    select.dispatchEvent(new Event("change", { bubbles: true }));
  });
}
const open = () => act(() => gameDialogStore.getState().show());

describe("the game dialog", () => {
  it("checks the engine sides' profiles once per choice, not on every change of the list", async () => {
    withProfiles([profile("p1", "Alpha", "NotFetched" as EngineInfo)]);
    view = mount(<GameDialog />);
    open();
    await settle();
    expect(backend.current!.named("check_engine_profile_info")).toEqual([{ id: "p1" }]);
    // The check itself changes the list: the status arrives.
    withProfiles([profile("p1", "Alpha", "Fetching" as EngineInfo)]);
    withProfiles([profile("p1", "Alpha", fetched)]);
    await settle();
    expect(backend.current!.named("check_engine_profile_info")).toEqual([{ id: "p1" }]);
    expect(button("対局開始").disabled).toBe(false);
  });

  it("keeps 対局開始 shut for an engine without a path, and says why", () => {
    withProfiles([profile("p1", "NoPath", "PathNotSet", null)]);
    view = mount(<GameDialog />);
    open();
    expect(dialog()!.textContent).toContain("エンジンパスが未設定です");
    expect(button("対局開始").disabled).toBe(true);
  });

  it("renames the sides for a handicap and sends it", async () => {
    withProfiles([]);
    view = mount(<GameDialog />);
    open();
    fire(radio("gd-white", "人間"), "click");
    fire(radio("gd-start", "駒落ち"), "click");
    expect([...dialog()!.querySelectorAll(".gd-section-title")].slice(0, 2).map((t) => t.textContent)).toEqual(["下手", "上手"]);
    expect([...dialog()!.querySelectorAll(".gd-time-label")].map((t) => t.textContent)).toEqual(["下手", "上手"]);
    expect([...dialog()!.querySelectorAll<HTMLOptionElement>("[aria-label=駒落ちの種類] option")].map((o) => o.textContent)).toContain("左七枚落ち");
    expect(dialog()!.querySelector("[data-testid=gd-margin-note]")!.textContent).toBe("持ち時間と秒読みを使い切った後、1秒の猶予が過ぎると時間切れの負けになります");
    choose(dialog()!.querySelector<HTMLSelectElement>("[aria-label=駒落ちの種類]")!, "DroppedKA");
    fire(button("対局開始"), "click");
    await settle();
    const [sent] = backend.current!.named("set_game_config") as { config: Record<string, unknown> }[];
    expect(sent!.config.starting_position).toEqual({ Handicap: "DroppedKA" });
    expect([sent!.config.black_engine, sent!.config.white_engine]).toEqual([null, null]);
    expect(backend.current!.named("start_session")).toEqual([{ sessionType: "Game" }]);
    expect(dialog()).toBeNull();
  });

  it("stays open with its choices when the game does not start", async () => {
    backend.current!.answers.set("start_session", () => ({ ok: false, value: { InvalidOperation: "先手の玉がありません" } }));
    withProfiles([]);
    view = mount(<GameDialog />);
    open();
    fire(radio("gd-white", "人間"), "click");
    fire(button("対局開始"), "click");
    await settle();
    expect(dialog()).not.toBeNull();
    expect(backend.current!.named("plugin:log|log")).toEqual([
      { level: 5, message: 'Failed to start game: {"InvalidOperation":"先手の玉がありません"}' },
    ]);
    expect(radio("gd-white", "人間").checked).toBe(true);
  });

  it("steps aside for the unsaved-changes question of a changed record and comes back when it is cancelled", async () => {
    const changed = kifuEdit();
    (changed as { KifuEdit: { workspace: { changed: boolean } } }).KifuEdit.workspace.changed = true;
    act(() => appStore.getState().initialize(appSnapshot(changed, [])));
    view = mount(<GameDialog />);
    open();
    fire(radio("gd-white", "人間"), "click");
    fire(button("対局開始"), "click");
    await settle();
    expect(fileActions.state.getState().unsaved?.description).toBe("対局を開始する");
    expect(dialog()).toBeNull();
    act(() => fileActions.cancelUnsaved());
    expect(dialog()).not.toBeNull();
    expect(radio("gd-white", "人間").checked).toBe(true);
    expect(backend.current!.named("set_game_config")).toEqual([]);
  });

  it("stores every change of the time settings and keeps the choices over a closing", () => {
    withProfiles([]);
    view = mount(<GameDialog />);
    open();
    choose(dialog()!.querySelector<HTMLSelectElement>("[aria-label=先手の持ち時間]")!, "-1");
    fire(radio("gd-time", "フィッシャー（着手ごとに加算）"), "click");
    expect(JSON.parse(localStorage.getItem("game-time-settings-v1")!)).toEqual({
      blackMainTimeMinutes: -1,
      whiteMainTimeMinutes: 10,
      expiryMode: "fischer",
      byoyomiSeconds: 30,
      incrementSeconds: 10,
    });
    fire(dialog()!.querySelector<HTMLInputElement>("input[type=checkbox]"), "click");
    expect(localStorage.getItem("game-ponder-enabled-v1")).toBe("false");
    fire(button("キャンセル"), "click");
    expect(dialog()).toBeNull();
    open();
    expect(dialog()!.querySelector<HTMLSelectElement>("[aria-label=先手の持ち時間]")!.value).toBe("-1");
    expect(radio("gd-time", "フィッシャー（着手ごとに加算）").checked).toBe(true);
  });
});
