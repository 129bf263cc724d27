import { windowText } from "../../messages/windowText";

// The record's name as the title bar and the native window show it.

export interface TitleInputs {
  currentPath: string | null | undefined;
  changed: boolean;
  autoSaveEnabled: boolean;
  autoSaveFailed: boolean;
  commentPending: boolean;
  flipped: boolean;
}

// The last component of a path, split at "/" and "\" (records may name Windows paths).
export function lastPathComponent(path: string): string {
  return path.split(/[\\/]/).at(-1) ?? "";
}

// The folder a path lies in, without its last component ("/" for a file at the root, "" for a bare
// name).
export function parentFolder(path: string): string {
  const cut = Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\"));
  if (cut < 0) return "";
  return cut === 0 ? path[0]! : path.slice(0, cut);
}

// A pending comment is always unsaved; a changed record is unsaved unless automatic saving will
// write it (on, with a file, and its last attempt did not fail).
export function hasUnsavedMark(t: TitleInputs): boolean {
  if (t.commentPending) return true;
  return t.changed && (!t.autoSaveEnabled || !t.currentPath || t.autoSaveFailed);
}

export function titleBarText(t: TitleInputs): string {
  const name = t.currentPath ? lastPathComponent(t.currentPath) : "";
  return `${name || windowText.untitled}${hasUnsavedMark(t) ? " *" : ""}${t.flipped ? windowText.flippedMark : ""}`;
}

export function windowTitleFor(t: TitleInputs): string {
  if (!t.currentPath) return windowText.programName;
  const name = lastPathComponent(t.currentPath) || t.currentPath;
  return `${name}${hasUnsavedMark(t) ? " *" : ""} - ${windowText.programName}`;
}
