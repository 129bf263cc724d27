import { describe, expect, it } from "vitest";
import type { UpdaterPhase } from "../store/updaterStore";
import {
  availableText,
  downloadText,
  indicatorText,
  indicatorTooltip,
  updateButtonLabel,
} from "./updateText";

describe("the indicator's text", () => {
  it.each<[UpdaterPhase, number | null, string | null]>([
    ["idle", null, null],
    ["checking", null, null],
    ["available", null, "更新"],
    ["downloading", null, "更新中..."],
    ["downloading", 0, "更新中 0%"],
    ["downloading", 42, "更新中 42%"],
    ["installing", 100, "インストール中..."],
  ])("%s at %s", (phase, progress, text) => expect(indicatorText(phase, progress)).toBe(text));

  it.each<[string | null | undefined, string]>([
    ["1.1.0", "新しいバージョン 1.1.0 に更新できます"],
    [null, "更新できます"],
    [undefined, "更新できます"],
  ])("tooltip for %s", (version, text) => expect(indicatorTooltip(version)).toBe(text));
});

describe("the dialog's texts", () => {
  it.each<[number | null, string]>([
    [null, "ダウンロード中..."],
    [0, "ダウンロード中... 0%"],
    [57, "ダウンロード中... 57%"],
    [100, "ダウンロード中... 100%"],
  ])("download at %s", (progress, text) => expect(downloadText(progress)).toBe(text));

  it("names both versions", () => {
    expect(availableText({ version: "1.1.0", currentVersion: "1.0.0", notes: null })).toBe(
      "新しいバージョン 1.1.0 が利用できます（現在: 1.0.0）",
    );
  });
});

describe("the update button's label", () => {
  it.each<[boolean, string]>([
    [false, "今すぐ更新"],
    [true, "破棄して更新"],
  ])("armed %s reads %s", (armed, label) => expect(updateButtonLabel(armed)).toBe(label));
});
