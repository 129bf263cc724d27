import { describe, expect, it, vi } from "vitest";
import {
  applyReset,
  finishEdit,
  finishTooltip,
  firstValidationMessage,
  gyokuSideOf,
  kingDisplayFor,
  resetChoices,
  resetQuestionText,
  type EditCommands,
} from "./startPositionEdit";

describe("firstValidationMessage", () => {
  it.each([
    ["no problem", [], null],
    ["a double pawn", [{ DoublePawn: { file: 5, color: "先手" } }], "5筋に二歩があります"],
    [
      "the backend's first of several",
      [{ DoublePawn: { file: 3, color: "後手" } }, { KingInCheck: { color: "先手" } }],
      "3筋に二歩があります",
    ],
    ["a pawn that can never move", [{ UnreachablePiece: { square: "１一", piece: "歩", color: "先手" } }], "１一の歩は動けない駒です"],
    ["an unknown kind", [{ SomethingNew: { file: 5 } }], "不正な局面です"],
    ["a bare text", ["DoublePawn"], "不正な局面です"],
  ])("%s", (_, errors, expected) => expect(firstValidationMessage(errors)).toBe(expected));

  it("lets the finish tooltip follow the problem", () => {
    expect(finishTooltip(null)).toBe("開始局面を確定");
    expect(finishTooltip("5筋に二歩があります")).toBe("エラーを解消してください");
  });
});

describe("the reset choices", () => {
  it("offers the handicaps, then the presets, in order", () => {
    expect(resetChoices.map((c) => `${c.kind}:${c.code}:${c.label}`)).toEqual([
      "handicap:Hirate:平手",
      "handicap:DroppedKY:香落ち",
      "handicap:DroppedKA:角落ち",
      "handicap:DroppedHI:飛車落ち",
      "handicap:Dropped2:二枚落ち",
      "handicap:Dropped4:四枚落ち",
      "handicap:Dropped6:六枚落ち",
      "preset:Empty:駒なし",
      "preset:Tsume:詰将棋",
    ]);
  });

  it("names the choice in its question", () => {
    expect(resetQuestionText(resetChoices[7]!)).toBe("現在の盤面を破棄して「駒なし」の初期配置に変更します。");
  });

  it.each([
    ["香落ち", "applyHandicap", "DroppedKY"],
    ["詰将棋", "applyBoardPreset", "Tsume"],
  ])("sends %s through %s", async (label, command, code) => {
    const sent: [string, string][] = [];
    const commands: EditCommands = {
      applyHandicap: async (h) => sent.push(["applyHandicap", h]),
      applyBoardPreset: async (p) => sent.push(["applyBoardPreset", p]),
      finishStartPositionEdit: async () => ({ status: "ok", data: null }),
    };
    await applyReset(resetChoices.find((c) => c.label === label)!, commands);
    expect(sent).toEqual([[command, code]]);
  });
});

describe("the king display", () => {
  it.each([
    ["Black", { black_is_gyoku: true, white_is_gyoku: false }],
    ["White", { black_is_gyoku: false, white_is_gyoku: true }],
  ] as const)("%s writes 玉", (side, setting) => {
    expect(kingDisplayFor(side)).toEqual(setting);
    expect(gyokuSideOf(setting)).toBe(side);
  });

  it("takes Black as the 玉 side when the record says nothing", () => {
    expect(gyokuSideOf(undefined)).toBe("Black");
    expect(gyokuSideOf({})).toBe("Black");
  });
});

describe("finishEdit", () => {
  const commandsAnswering = (finish: EditCommands["finishStartPositionEdit"]): EditCommands => ({
    applyHandicap: async () => null,
    applyBoardPreset: async () => null,
    finishStartPositionEdit: finish,
  });

  it("reports success without a word", async () => {
    const onFailure = vi.fn();
    const report = vi.fn();
    expect(await finishEdit(commandsAnswering(async () => ({ status: "ok", data: null })), { onFailure, report })).toBe(true);
    expect(onFailure).not.toHaveBeenCalled();
    expect(report).not.toHaveBeenCalled();
  });

  it.each([
    ["a refusal", async () => ({ status: "error" as const, error: { InvalidPosition: "二歩" } }), 'Failed to confirm start position: {"InvalidPosition":"二歩"}'],
    ["a broken call", async () => Promise.reject(new Error("gone")), "Failed to confirm start position: Error: gone"],
  ])("logs %s and tells the user once", async (_, finish, record) => {
    const onFailure = vi.fn();
    const report = vi.fn();
    expect(await finishEdit(commandsAnswering(finish), { onFailure, report })).toBe(false);
    expect(onFailure).toHaveBeenCalledTimes(1);
    expect(report.mock.calls).toEqual([[record]]);
  });
});
