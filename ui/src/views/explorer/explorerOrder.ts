import type { ExplorerItem, ExplorerSortType } from "../../generated/commands";
import { explorerText } from "../../messages/explorerText";

// Pure rules of the explorer pane: the order of rows, record names, default names of new rows and
// which pastes are refused.

export const kifuExtensions = ["kif", "kifu", "csa", "ki2", "jkf", "sfen"] as const;

export const explorerSortOrder: ExplorerSortType[] = ["NameAsc", "NameDesc", "DateDesc", "DateAsc"];
export const explorerSortLabels: Record<ExplorerSortType, string> = {
  NameAsc: explorerText.nameAscending,
  NameDesc: explorerText.nameDescending,
  DateDesc: explorerText.newestFirst,
  DateAsc: explorerText.oldestFirst,
};

const collator = new Intl.Collator();
const timeOf = (item: ExplorerItem) => {
  const value = Number(item.modified_at);
  return Number.isFinite(value) ? value : 0;
};

// A sorted copy: folders first, then by the sort type; ties keep the snapshot's order.
export function sortExplorerItems(items: readonly ExplorerItem[], sort: ExplorerSortType | string): ExplorerItem[] {
  const byKey = (a: ExplorerItem, b: ExplorerItem): number => {
    switch (sort) {
      case "NameDesc":
        return collator.compare(b.name, a.name);
      case "DateDesc":
        return timeOf(b) - timeOf(a);
      case "DateAsc":
        return timeOf(a) - timeOf(b);
      default:
        return collator.compare(a.name, b.name);
    }
  };
  return [...items].sort((a, b) => (a.is_dir === b.is_dir ? byKey(a, b) : a.is_dir ? -1 : 1));
}

// Every visible row's path in on-screen order, depth first through expanded folders.
export function explorerVisibleOrder(root: ExplorerItem | null | undefined, sort: ExplorerSortType | string): string[] {
  const order: string[] = [];
  const visit = (items: readonly ExplorerItem[]) => {
    for (const item of sortExplorerItems(items, sort)) {
      order.push(item.path);
      if (item.is_dir && item.is_expanded) visit(item.children);
    }
  };
  if (root) visit(root.children);
  return order;
}

function extensionOf(name: string): string | null {
  const dot = name.lastIndexOf(".");
  return dot > 0 ? name.slice(dot + 1).toLowerCase() : null;
}

export function isKifuFileName(name: string): boolean {
  const extension = extensionOf(name);
  return extension !== null && (kifuExtensions as readonly string[]).includes(extension);
}

// A new record's name: kept with .kif or .kifu, otherwise ".kif" is added.
export function kifuNameToCreate(text: string): string {
  const trimmed = text.trim();
  if (trimmed === "") return "";
  const extension = extensionOf(trimmed);
  return extension === "kif" || extension === "kifu" ? trimmed : `${trimmed}.kif`;
}

export function uniqueDefaultName(base: string, suffix: string, siblingNames: readonly string[]): string {
  const taken = new Set(siblingNames);
  if (!taken.has(`${base}${suffix}`)) return `${base}${suffix}`;
  for (let n = 1; ; ++n) {
    const candidate = `${base} (${n})${suffix}`;
    if (!taken.has(candidate)) return candidate;
  }
}

// Linux paths: case-sensitive, "/" the only separator ("\" is an ordinary character of a name).
export function normalizePathForCompare(path: string): string {
  const trimmed = path.replace(/\/+$/, "");
  return trimmed === "" && path.startsWith("/") ? "/" : trimmed;
}

export function parentDirOf(path: string): string {
  const normal = normalizePathForCompare(path);
  const slash = normal.lastIndexOf("/");
  if (slash < 0) return "";
  return slash === 0 ? "/" : normal.slice(0, slash);
}

export type PasteBlockReason = "inside-self" | "already-here";

export function pasteBlockReason(source: string, target: string, operation: "copy" | "cut"): PasteBlockReason | null {
  const from = normalizePathForCompare(source);
  const to = normalizePathForCompare(target);
  if (to === from || to.startsWith(from === "/" ? "/" : `${from}/`)) return "inside-self";
  if (operation === "cut" && parentDirOf(from) === to) return "already-here";
  return null;
}

export function partitionPasteSources(sources: readonly string[], target: string, operation: "copy" | "cut") {
  const usable: string[] = [];
  let skippedCount = 0;
  let hasInsideSelf = false;
  for (const source of sources) {
    const reason = pasteBlockReason(source, target, operation);
    if (reason === null) {
      usable.push(source);
    } else {
      ++skippedCount;
      if (reason === "inside-self") hasInsideSelf = true;
    }
  }
  return { usable, skippedCount, hasInsideSelf };
}

// Depth first, the item with this path.
export function findExplorerItem(root: ExplorerItem | null | undefined, path: string): ExplorerItem | null {
  if (!root) return null;
  if (root.path === path) return root;
  for (const child of root.children) {
    const found = findExplorerItem(child, path);
    if (found) return found;
  }
  return null;
}
