import type { ExplorerItem, ExplorerSortType } from "../../generated/commands";
import { sortExplorerItems } from "./explorerOrder";

// The explorer's tree as the list of rows the pane draws, top to bottom, and which of them are in
// view. Only the rows in view (and the few that hold an input) are in the document, so a working
// folder of thousands of records draws as fast as a small one.

export type ExplorerRowEntry =
  | { kind: "item"; item: ExplorerItem; depth: number; siblingNames: string[] }
  | { kind: "new"; creating: "folder" | "kifu"; parentPath: string; depth: number; siblingNames: string[] }
  // "フォルダが空です" in place of the working folder's rows.
  | { kind: "empty" };

// One row's height and the gap after it; the empty folder's text with its room above and below.
export const ROW_HEIGHT = 24;
export const ROW_GAP = 2;
export const EMPTY_HEIGHT = 84;
// Rows drawn beyond each edge of the view, so a short scroll shows no blank.
export const OVERSCAN_ROWS = 10;

export function explorerRows(
  root: ExplorerItem,
  sort: ExplorerSortType | string,
  creatingFolderIn: string | null,
  creatingKifuIn: string | null,
): ExplorerRowEntry[] {
  const rows: ExplorerRowEntry[] = [];
  // The pending new rows of a folder come before its items, at the depth of its items.
  const folderRows = (folder: ExplorerItem, depth: number, topLevel: boolean) => {
    const children = sortExplorerItems(folder.children, sort);
    const siblingNames = children.map((child) => child.name);
    const before = rows.length;
    if (creatingFolderIn === folder.path) rows.push({ kind: "new", creating: "folder", parentPath: folder.path, depth, siblingNames });
    if (creatingKifuIn === folder.path) rows.push({ kind: "new", creating: "kifu", parentPath: folder.path, depth, siblingNames });
    if (topLevel && children.length === 0 && rows.length === before) rows.push({ kind: "empty" });
    for (const item of children) {
      rows.push({ kind: "item", item, depth, siblingNames });
      if (item.is_dir && item.is_expanded) folderRows(item, depth + 1, false);
    }
  };
  folderRows(root, 0, true);
  return rows;
}

// The top of every row and, last, the height of them all.
export function rowOffsets(rows: readonly ExplorerRowEntry[]): number[] {
  const offsets = new Array<number>(rows.length + 1);
  let top = 0;
  rows.forEach((row, index) => {
    offsets[index] = top;
    top += row.kind === "empty" ? EMPTY_HEIGHT : ROW_HEIGHT + ROW_GAP;
  });
  offsets[rows.length] = top;
  return offsets;
}

// The rows [first, end) that meet the view from `scrollTop` down `height` pixels, widened by the
// overscan; `offsets` as `rowOffsets` gives them.
export function visibleRowRange(
  offsets: readonly number[],
  scrollTop: number,
  height: number,
  overscan = OVERSCAN_ROWS,
): { first: number; end: number } {
  const count = offsets.length - 1;
  // The last row whose top is at or above `y`.
  const rowAt = (y: number) => {
    let low = 0;
    let high = count - 1;
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (offsets[middle] <= y) low = middle;
      else high = middle - 1;
    }
    return low;
  };
  if (count === 0) return { first: 0, end: 0 };
  const first = Math.max(0, rowAt(Math.max(0, scrollTop)) - overscan);
  const end = Math.min(count, rowAt(scrollTop + Math.max(0, height)) + 1 + overscan);
  return { first, end };
}
