import { describe, expect, it } from "vitest";
import type { ExplorerItem } from "../../generated/commands";
import {
  explorerVisibleOrder,
  isKifuFileName,
  kifuNameToCreate,
  partitionPasteSources,
  pasteBlockReason,
  sortExplorerItems,
  uniqueDefaultName,
} from "./explorerOrder";

const file = (name: string, modified: number | null = null, folder = "/k"): ExplorerItem => ({
  name,
  path: `${folder}/${name}`,
  is_dir: false,
  is_expanded: false,
  modified_at: modified,
  children: [],
});
const folder = (name: string, children: ExplorerItem[] = [], expanded = false, parent = "/k"): ExplorerItem => ({
  name,
  path: `${parent}/${name}`,
  is_dir: true,
  is_expanded: expanded,
  modified_at: 0,
  children,
});

describe("sortExplorerItems", () => {
  const items = [file("b.kif", 30), folder("z"), file("a.kif", 10), folder("m"), file("c.kif", null), file("d.kif", 10)];
  const names = (sort: string) => sortExplorerItems(items, sort).map((item) => item.name);

  it.each<[string, string[]]>([
    ["NameAsc", ["m", "z", "a.kif", "b.kif", "c.kif", "d.kif"]],
    ["NameDesc", ["z", "m", "d.kif", "c.kif", "b.kif", "a.kif"]],
    ["DateDesc", ["z", "m", "b.kif", "a.kif", "d.kif", "c.kif"]],
    ["DateAsc", ["z", "m", "c.kif", "a.kif", "d.kif", "b.kif"]],
    ["Unknown", ["m", "z", "a.kif", "b.kif", "c.kif", "d.kif"]],
  ])("%s", (sort, expected) => expect(names(sort)).toEqual(expected));

  it("leaves the snapshot's array as it was", () => {
    const before = items.map((item) => item.name);
    sortExplorerItems(items, "NameDesc");
    expect(items.map((item) => item.name)).toEqual(before);
  });
});

describe("explorerVisibleOrder", () => {
  it("walks expanded folders depth first and skips collapsed ones", () => {
    const root = folder("k", [
      file("b.kif"),
      folder("open", [file("y.kif", null, "/k/open"), folder("inner", [file("deep.kif", null, "/k/open/inner")], true, "/k/open")], true),
      folder("closed", [file("hidden.kif", null, "/k/closed")]),
    ], true, "");
    expect(explorerVisibleOrder({ ...root, path: "/k" }, "NameAsc")).toEqual([
      "/k/closed",
      "/k/open",
      "/k/open/inner",
      "/k/open/inner/deep.kif",
      "/k/open/y.kif",
      "/k/b.kif",
    ]);
    expect(explorerVisibleOrder(null, "NameAsc")).toEqual([]);
  });
});

describe("record names", () => {
  it.each<[string, boolean]>([
    ["game.kif", true],
    ["game.KIFU", true],
    ["a.csa", true],
    ["a.ki2", true],
    ["a.jkf", true],
    ["a.sfen", true],
    ["notes.txt", false],
    ["kif", false],
    [".kif", false],
    ["a.kif.bak", false],
  ])("isKifuFileName(%j) is %j", (name, expected) => expect(isKifuFileName(name)).toBe(expected));

  it.each<[string, string]>([
    ["abc", "abc.kif"],
    ["abc.KIFU", "abc.KIFU"],
    ["abc.csa", "abc.csa.kif"],
    ["  abc.kif ", "abc.kif"],
    ["  ", ""],
  ])("a new record typed %j is created as %j", (text, name) => expect(kifuNameToCreate(text)).toBe(name));

  it.each<[string, string, string[], string]>([
    ["新しいフォルダ", "", [], "新しいフォルダ"],
    ["新しいフォルダ", "", ["新しいフォルダ", "新しいフォルダ (1)"], "新しいフォルダ (2)"],
    ["新しいフォルダ", "", ["新しいフォルダ", "新しいフォルダ (2)"], "新しいフォルダ (1)"],
    ["新しい棋譜", ".kif", ["a.kif"], "新しい棋譜.kif"],
    ["新しい棋譜", ".kif", ["新しい棋譜.kif"], "新しい棋譜 (1).kif"],
    ["新しい棋譜", ".kif", ["新しい棋譜.KIF"], "新しい棋譜.kif"],
  ])("uniqueDefaultName(%j, %j, %j) is %j", (base, suffix, siblings, expected) => {
    expect(uniqueDefaultName(base, suffix, siblings)).toBe(expected);
  });
});

describe("pasteBlockReason", () => {
  it.each<[string, string, "copy" | "cut", string | null]>([
    ["/k/Games", "/k/Games", "copy", "inside-self"],
    ["/k/Games", "/k/Games/sub", "cut", "inside-self"],
    ["/k/Games/", "/k/Games/sub/", "copy", "inside-self"],
    ["/k/Games", "/k/games", "cut", null],
    ["/k/Games", "/k/GamesOld", "cut", null],
    ["/k/a.kif", "/k", "cut", "already-here"],
    ["/k/a.kif", "/k/", "cut", "already-here"],
    ["/k/a.kif", "/k", "copy", null],
    ["/k/A.kif", "/K", "cut", null],
    ["/k/back\\slash", "/k/back", "cut", null],
    ["/k\\x/a.kif", "/k", "cut", null],
  ])("%j into %j by %s: %j", (source, target, operation, reason) => {
    expect(pasteBlockReason(source, target, operation)).toBe(reason);
  });

  it("keeps the usable sources in clipboard order and counts the rest", () => {
    expect(partitionPasteSources(["/k/a.kif", "/k/dest", "/j/b.kif", "/k/dest/c.kif"], "/k/dest", "cut")).toEqual({
      usable: ["/k/a.kif", "/j/b.kif"],
      skippedCount: 2,
      hasInsideSelf: true,
    });
  });
});
