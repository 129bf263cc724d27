import type { CommandResult } from "../generated/commands";
import { lastPathComponent } from "../views/window/windowTitle";
import { overwriteQuestionText } from "../messages/fileText";

// Records are saved as KIF: a name that does not already end in .kif or .kifu gets ".kif".
export function withKifExtension(text: string): string {
  const trimmed = text.trim();
  if (trimmed === "") return trimmed;
  const name = lastPathComponent(trimmed);
  const dot = name.lastIndexOf(".");
  const extension = dot > 0 ? name.slice(dot + 1).toLowerCase() : "";
  return extension === "kif" || extension === "kifu" ? trimmed : `${trimmed}.kif`;
}

export interface SavePathDeps {
  fileExists(path: string): Promise<CommandResult<boolean, unknown>>;
  // The overwrite question; true lets the save go on.
  confirmOverwrite(message: string): Promise<boolean>;
}

export function overwriteQuestion(path: string): string {
  return overwriteQuestionText(lastPathComponent(path));
}

// The path to save to, or null when the user declined to overwrite. `dialogConfirmed` says the
// dialog itself has already asked about overwriting the exact path it returned (the native
// chooser does; the page's own path dialog does not). Whenever the existence of the file is
// unknown the user is asked: nothing is overwritten without the question.
export async function resolveSavePath(
  chosen: string,
  deps: SavePathDeps,
  dialogConfirmed = true,
): Promise<string | null> {
  const path = withKifExtension(chosen);
  if (path === "") return null;
  if (path === chosen && dialogConfirmed) return path;
  const exists = await deps.fileExists(path);
  if (exists.status === "ok" && exists.data === false) return path;
  return (await deps.confirmOverwrite(overwriteQuestion(path))) ? path : null;
}
