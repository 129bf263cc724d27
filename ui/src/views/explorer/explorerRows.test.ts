import { describe, expect, it } from "vitest";
import type { ExplorerItem } from "../../generated/commands";
import { EMPTY_HEIGHT, explorerRows, ROW_GAP, ROW_HEIGHT, rowOffsets, visibleRowRange } from "./explorerRows";

const item = (path: string, is_dir: boolean, children: ExplorerItem[] = [], is_expanded = false): ExplorerItem => ({
  name: path.split("/").at(-1)!,
  path,
  is_dir,
  is_expanded,
  modified_at: 0,
  children,
});

const tree = item("/k", true, [
  item("/k/b.kif", false),
  item("/k/open", true, [item("/k/open/y.kif", false), item("/k/open/x.kif", false)], true),
  item("/k/shut", true, [item("/k/shut/hidden.kif", false)]),
], true);

const shape = (rows: ReturnType<typeof explorerRows>) =>
  rows.map((row) => (row.kind === "item" ? `${row.depth}:${row.item.name}` : row.kind === "new" ? `${row.depth}:+${row.creating}` : "empty"));

describe("explorerRows", () => {
  it.each<[string, string | null, string | null, string[]]>([
    ["folders first, expanded ones followed by their rows", null, null, ["0:open", "1:x.kif", "1:y.kif", "0:shut", "0:b.kif"]],
    ["pending rows at the top of the working folder", "/k", "/k", ["0:+folder", "0:+kifu", "0:open", "1:x.kif", "1:y.kif", "0:shut", "0:b.kif"]],
    ["a pending row inside a folder, before its items", null, "/k/open", ["0:open", "1:+kifu", "1:x.kif", "1:y.kif", "0:shut", "0:b.kif"]],
    ["nothing for a collapsed folder", "/k/shut", null, ["0:open", "1:x.kif", "1:y.kif", "0:shut", "0:b.kif"]],
  ])("%s", (_, folderIn, kifuIn, expected) => {
    expect(shape(explorerRows(tree, "NameAsc", folderIn, kifuIn))).toEqual(expected);
  });

  it("gives each row its folder's sorted names", () => {
    const rows = explorerRows(tree, "NameDesc", null, "/k/open");
    const names = (index: number) => (rows[index].kind === "empty" ? null : rows[index].siblingNames);
    expect(shape(rows)).toEqual(["0:shut", "0:open", "1:+kifu", "1:y.kif", "1:x.kif", "0:b.kif"]);
    expect(names(0)).toEqual(["shut", "open", "b.kif"]);
    expect(names(2)).toEqual(["y.kif", "x.kif"]);
    expect(names(3)).toBe(names(2));
  });

  it.each<[string, string | null, string[]]>([
    ["an empty working folder says so", null, ["empty"]],
    ["not while a new row is pending there", "/k", ["0:+folder"]],
  ])("%s", (_, folderIn, expected) => {
    expect(shape(explorerRows(item("/k", true, [], true), "NameAsc", folderIn, null))).toEqual(expected);
  });
});

describe("the rows in view", () => {
  const slot = ROW_HEIGHT + ROW_GAP;
  const rows = (n: number) => explorerRows(item("/k", true, Array.from({ length: n }, (_, i) => item(`/k/${String(i).padStart(5, "0")}.kif`, false)), true), "NameAsc", null, null);

  it("no rows, nothing in view", () => expect(visibleRowRange([0], 0, 1000)).toEqual({ first: 0, end: 0 }));

  it("offsets follow each row's height", () => {
    expect(rowOffsets(explorerRows(item("/k", true, [], true), "NameAsc", null, null))).toEqual([0, EMPTY_HEIGHT]);
    expect(rowOffsets(rows(3))).toEqual([0, slot, 2 * slot, 3 * slot]);
  });

  it.each<[string, number, number, number, number, { first: number; end: number }]>([
    ["the top of a long list", 5000, 0, 10 * slot, 2, { first: 0, end: 13 }],
    ["scrolled into the middle", 5000, 1000 * slot + 5, 10 * slot, 2, { first: 998, end: 1013 }],
    ["the bottom", 5000, 4990 * slot, 10 * slot, 2, { first: 4988, end: 5000 }],
    ["a list shorter than the view", 3, 0, 1000, 10, { first: 0, end: 3 }],
    ["an empty folder's one line", 0, 0, 1000, 10, { first: 0, end: 1 }],
    ["a view not measured yet draws the overscan", 50, 0, 0, 10, { first: 0, end: 11 }],
  ])("%s", (_, count, scrollTop, height, overscan, expected) => {
    expect(visibleRowRange(rowOffsets(rows(count)), scrollTop, height, overscan)).toEqual(expected);
  });

  it("5,000 files in 200 expanded folders flatten to 5,200 rows", () => {
    const folders = Array.from({ length: 200 }, (_, f) =>
      item(`/k/f${f}`, true, Array.from({ length: 25 }, (_, i) => item(`/k/f${f}/g${i}.kif`, false)), true),
    );
    const all = explorerRows(item("/k", true, folders, true), "NameAsc", null, null);
    expect(all).toHaveLength(5200);
    expect(rowOffsets(all).at(-1)).toBe(5200 * slot);
  });
});
