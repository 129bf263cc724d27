import { describe, expect, it, vi } from "vitest";
import type { MenuEntry } from "../common/Menu";
import { fileMenuEntries, type FileMenuContext } from "./fileMenu";

function entries(o: Partial<FileMenuContext> = {}) {
  const context: FileMenuContext = {
    actions: { handleSave: vi.fn(), handleSaveAs: vi.fn(), guardedExecute: vi.fn() } as never,
    requestModeSwitch: vi.fn(async () => undefined),
    toasts: { file: { kifCopied: vi.fn(), sfenCopied: vi.fn() } } as never,
    recent: [],
    sessionType: "KifuEdit",
    openGameInfo: vi.fn(),
    ...o,
  };
  return { context, entries: fileMenuEntries(context) };
}

const shape = (list: MenuEntry[]) =>
  list.map((e) => (e.kind === "separator" ? "—" : e.kind === "submenu" ? `${e.label} ▸` : e.label));
const item = (list: MenuEntry[], label: string) =>
  list.find((e): e is Extract<MenuEntry, { kind: "item" }> => e.kind === "item" && e.label === label)!;

describe("the File menu", () => {
  it.each<[string, string[], string[]]>([
    [
      "without recent records: no submenu and no line for it",
      [],
      ["新規", "開く", "—", "保存", "名前を付けて保存", "—", "KIFをコピー", "現在局面のSFENをコピー", "棋譜の貼り付け", "—", "棋譜情報", "—", "終了"],
    ],
    [
      "with recent records: a line and the submenu after 開く",
      ["/k/b.kif", "/k/a.kif"],
      ["新規", "開く", "—", "最近開いた棋譜 ▸", "—", "保存", "名前を付けて保存", "—", "KIFをコピー", "現在局面のSFENをコピー", "棋譜の貼り付け", "—", "棋譜情報", "—", "終了"],
    ],
  ])("%s", (_, recent, expected) => {
    expect(shape(entries({ recent }).entries)).toEqual(expected);
  });

  it("names the recent records by their last component, newest first, each with its folder", () => {
    const submenu = entries({ recent: ["/k/new.kif", "/k/old.kif", "/other/new.kif", "C:\\棋譜\\new.kif", "/top.kif"] }).entries.find(
      (e) => e.kind === "submenu",
    );
    expect(submenu?.kind === "submenu" && shape(submenu.entries)).toEqual(["new.kif", "old.kif", "new.kif", "new.kif", "top.kif"]);
    const folders = submenu?.kind === "submenu" ? submenu.entries.map((e) => (e.kind === "item" ? e.detail : null)) : [];
    expect(folders).toEqual(["/k", "/k", "/other", "C:\\棋譜", "/"]);
  });

  it.each<[string, boolean, string | undefined]>([
    ["KifuEdit", false, undefined],
    ["StartPositionEdit", false, undefined],
    ["Game", true, "対局中は棋譜情報を編集できません"],
    ["Analysis", true, "解析中は棋譜情報を編集できません"],
  ])("棋譜情報 in %s: disabled %j", (sessionType, disabled, tooltip) => {
    const gameInfo = item(entries({ sessionType }).entries, "棋譜情報");
    expect(!!gameInfo.disabled).toBe(disabled);
    expect(gameInfo.tooltip).toBe(tooltip);
  });

  it("棋譜情報 asks for the game information dialog; 保存 and 名前を付けて保存 reach their actions", () => {
    const { context, entries: list } = entries();
    item(list, "棋譜情報").onSelect();
    item(list, "保存").onSelect();
    item(list, "名前を付けて保存").onSelect();
    expect(context.openGameInfo).toHaveBeenCalledOnce();
    expect(context.actions.handleSave).toHaveBeenCalledOnce();
    expect(context.actions.handleSaveAs).toHaveBeenCalledOnce();
  });

  it.each(["新規", "開く", "棋譜の貼り付け"])("%s goes through the mode switch first", (label) => {
    const { context, entries: list } = entries();
    item(list, label).onSelect();
    expect(context.requestModeSwitch).toHaveBeenCalledOnce();
    expect(context.actions.guardedExecute).not.toHaveBeenCalled();
  });
});
