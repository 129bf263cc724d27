import { describe, expect, it } from "vitest";
import type { CommandResult, KifuSnapshot } from "../../generated/commands";
import { emptyForm, formFromKifu, gameInfoOf, handicapOptions, kingDisplayToSend, saveGameInfo, sideNames, type GameInfoForm } from "./gameInfoForm";

const kifu = (black: boolean, white: boolean, others: Record<string, string> = {}) =>
  ({
    game_info: { black_player: "<img src=x onerror=alert(1)>", white_player: null, handicap: null, others },
    king_display: { black_is_gyoku: black, white_is_gyoku: white },
  }) as unknown as KifuSnapshot;

describe("the form", () => {
  it("lists the eighteen handicap choices, none first and other last", () => {
    expect(handicapOptions).toHaveLength(18);
    expect([handicapOptions[0].label, handicapOptions[2].label, handicapOptions.at(-1)!.label]).toEqual(["未指定", "香落ち", "その他"]);
  });

  it.each([
    ["none", "先手", "後手"],
    ["Hirate", "先手", "後手"],
    ["DroppedKY", "下手", "上手"],
    ["Other", "下手", "上手"],
  ] as const)("names the sides of %s %s and %s", (handicap, first, second) => {
    expect(sideNames(handicap)).toEqual({ first, second });
  });

  it("reads the header, and keeps what it held without one", () => {
    const form = formFromKifu(kifu(false, true, { 棋戦: "順位戦", 場所: "東京" }), emptyForm);
    expect(form).toEqual({
      black: "<img src=x onerror=alert(1)>",
      white: "",
      handicap: "none",
      blackIsGyoku: false,
      others: [
        { key: "棋戦", value: "順位戦" },
        { key: "場所", value: "東京" },
      ],
    });
    expect(formFromKifu(null, form)).toBe(form);
  });

  it("trims names and keys, drops blank keys and lets a later key win", () => {
    const form: GameInfoForm = {
      ...emptyForm,
      black: "   ",
      white: " 羽生 ",
      handicap: "DroppedKA",
      others: [
        { key: "棋戦", value: "一" },
        { key: "  ", value: "捨てる" },
        { key: " 棋戦 ", value: "二" },
        { key: "備考", value: " そのまま " },
      ],
    };
    expect(gameInfoOf(form)).toEqual({
      black_player: null,
      white_player: "羽生",
      handicap: "DroppedKA",
      others: { 棋戦: "二", 備考: " そのまま " },
    });
  });

  it.each([
    ["unchanged flags that are equal", true, true, null],
    ["the other side chosen", true, false, { black_is_gyoku: false, white_is_gyoku: true }],
    ["the first side chosen", false, true, { black_is_gyoku: true, white_is_gyoku: false }],
  ])("sends the king setting only when changed: %s", (_, opened, chosen, expected) => {
    expect(kingDisplayToSend({ ...emptyForm, blackIsGyoku: chosen }, { ...emptyForm, blackIsGyoku: opened })).toEqual(expected);
  });
});

describe("saving", () => {
  const ok: CommandResult<null, unknown> = { status: "ok", data: null };
  const refused: CommandResult<null, unknown> = { status: "error", error: { InvalidOperation: "not in a kifu-edit session" } };

  async function save(game: CommandResult<null, unknown>, king: CommandResult<null, unknown>, chosen: boolean) {
    const calls: string[] = [];
    await saveGameInfo({ ...emptyForm, blackIsGyoku: chosen }, { ...emptyForm, blackIsGyoku: true }, {
      setGameInfo: async () => (calls.push("set_game_info"), game),
      setKingDisplay: async (setting) => (calls.push(`set_king_display ${setting.black_is_gyoku}`), king),
      saved: () => calls.push("saved"),
      failed: () => calls.push("failed"),
      logError: (message) => calls.push(message),
    });
    return calls;
  }

  it.each([
    ["the king unchanged", ok, ok, true, ["set_game_info", "saved"]],
    ["the king changed", ok, ok, false, ["set_game_info", "set_king_display false", "saved"]],
    [
      "the game information refused",
      refused,
      ok,
      false,
      ["set_game_info", 'Failed to set game info: {"InvalidOperation":"not in a kifu-edit session"}', "failed"],
    ],
    [
      "the king setting refused",
      ok,
      refused,
      false,
      [
        "set_game_info",
        "set_king_display false",
        'Failed to set king display: {"InvalidOperation":"not in a kifu-edit session"}',
        "failed",
      ],
    ],
  ])("%s", async (_, game, king, chosen, expected) => {
    expect(await save(game, king, chosen)).toEqual(expected);
  });
});
