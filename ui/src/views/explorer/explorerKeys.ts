import { removeItemsQuestion } from "../../messages/explorerText";

// The explorer's keys while it has the keyboard: the arrows move the selection along the rows as
// shown, Home / End to the first and last, Enter opens (a folder opens or closes, a record is
// read), Delete asks to delete the selection, F2 renames the selected item.

export type ExplorerKeyAction =
  | { kind: "select"; path: string }
  | { kind: "open"; path: string }
  | { kind: "delete"; paths: string[] }
  | { kind: "rename"; path: string };

export function explorerKeyAction(key: string, rows: readonly string[], selection: readonly string[]): ExplorerKeyAction | null {
  if (rows.length === 0) return null;
  const last = selection.at(-1);
  const at = last === undefined ? -1 : rows.indexOf(last);
  switch (key) {
    case "ArrowDown":
      return { kind: "select", path: rows[at < 0 ? 0 : Math.min(at + 1, rows.length - 1)]! };
    case "ArrowUp":
      return { kind: "select", path: rows[at < 0 ? rows.length - 1 : Math.max(at - 1, 0)]! };
    case "Home":
      return { kind: "select", path: rows[0]! };
    case "End":
      return { kind: "select", path: rows[rows.length - 1]! };
    case "Enter":
      return at < 0 ? null : { kind: "open", path: rows[at]! };
    case "F2":
      return at < 0 ? null : { kind: "rename", path: rows[at]! };
    case "Delete": {
      const shown = selection.filter((path) => rows.includes(path));
      return shown.length === 0 ? null : { kind: "delete", paths: shown };
    }
    default:
      return null;
  }
}

// The question before a deletion: the item's name, or how many there are.
export function deleteQuestion(count: number, name: string): string {
  return removeItemsQuestion(count, name);
}
