import { commands, type KifuFormat, type PartlyRead } from "../generated/commands";
import type { ToastCatalog } from "../toast/catalog";

// The toast after a record came in from a file or the clipboard: a record read only in part says
// what was left out, so the user never takes it for the whole file.

async function partlyReadMark(): Promise<PartlyRead | null> {
  try {
    const answer = await commands.getFileContext();
    return answer.status === "ok" ? (answer.data.partly_read ?? null) : null;
  } catch {
    return null;
  }
}

export async function toastOpened(toasts: Pick<ToastCatalog, "file">, fileName: string): Promise<void> {
  const partly = await partlyReadMark();
  if (partly) toasts.file.kifuOpenedPartly(fileName, partly);
  else toasts.file.kifuOpened(fileName);
}

export async function toastLoaded(toasts: Pick<ToastCatalog, "file">, format: KifuFormat): Promise<void> {
  const partly = await partlyReadMark();
  if (partly) toasts.file.kifuLoadedPartly(format, partly);
  else toasts.file.kifuLoaded(format);
}
