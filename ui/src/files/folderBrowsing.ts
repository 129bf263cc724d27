import type { FolderClient, FolderListing, ListArgs } from "../shell/folderClient";
import type { PathMode } from "../store/pageDialogStore";
import { fileText, notFolderText, notFoundText, notOpenableText } from "../messages/fileText";

// What the page's file dialog does with a name the user typed or picked: open or save it, show the
// folder it names, or say why not.

export type Decision =
  | { kind: "answer"; path: string }
  | { kind: "show"; listing: FolderListing }
  | { kind: "error"; message: string };

export interface Choice {
  mode: PathMode;
  extensions: string[];
  // The folder shown now.
  shown: FolderListing;
}

export function listArgs(choice: Pick<Choice, "mode" | "extensions">, path: string, base: string | null): ListArgs {
  return { path, base, extensions: choice.extensions, foldersOnly: choice.mode === "folder" };
}

function failure(error: unknown): string {
  return typeof error === "string" ? error : error instanceof Error ? error.message : String(error);
}

// The confirm button or Enter with `typed` in the name field (a name, a relative or "~" path, or an
// absolute one).
export async function decide(choice: Choice, typed: string, client: FolderClient): Promise<Decision> {
  const text = typed.trim();
  if (text === "") {
    if (choice.mode === "folder") return { kind: "answer", path: choice.shown.folder };
    return { kind: "error", message: fileText.enterFileName };
  }
  let found: FolderListing;
  try {
    found = await client.list(listArgs(choice, text, choice.shown.folder));
  } catch (error) {
    return { kind: "error", message: failure(error) };
  }
  switch (found.kind) {
    case "folder":
      return choice.mode === "folder" ? { kind: "answer", path: found.path } : { kind: "show", listing: found };
    case "file":
      if (choice.mode === "folder") return { kind: "error", message: notFolderText(found.path) };
      return { kind: "answer", path: found.path };
    case "missing":
      if (choice.mode === "save") return { kind: "answer", path: found.path };
      return { kind: "error", message: notFoundText(found.path) };
    default:
      return { kind: "error", message: notOpenableText(found.path) };
  }
}
