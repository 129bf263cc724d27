import { answerNextClipboardReadWith } from "../bridge";
import { commands } from "../generated/commands";
import { errorText, type Logger } from "../log";
import type { ToastCatalog } from "../toast/catalog";
import { tooLargeText } from "../messages/fileText";

// A record file dropped on the browser page: the page reads it (the backend may run on another
// machine's view of the files, and a browser never tells a dropped file's path) and imports its text
// as the paste does. The record then has no file of its own, so 保存 asks where to save it.

// Far above any real record; past it the drop is refused rather than read into memory.
export const MAX_DROPPED_BYTES = 16 * 1024 * 1024;

// A record's bytes as text: UTF-16 by its byte-order mark, else UTF-8 when it is valid UTF-8, else
// Shift_JIS, the encoding of most KIF files.
export function decodeRecordBytes(bytes: Uint8Array): string {
  if (bytes[0] === 0xff && bytes[1] === 0xfe) return new TextDecoder("utf-16le").decode(bytes);
  if (bytes[0] === 0xfe && bytes[1] === 0xff) return new TextDecoder("utf-16be").decode(bytes);
  try {
    return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
  } catch {
    return new TextDecoder("shift_jis").decode(bytes);
  }
}

export interface DroppedFile {
  name: string;
  size: number;
  arrayBuffer(): Promise<ArrayBuffer>;
}

export interface RecordDropDeps {
  importText(text: string): Promise<{ status: "ok"; data: unknown } | { status: "error"; error: unknown }>;
  toasts: Pick<ToastCatalog, "file">;
  log: Logger;
}

export const pasteDroppedText: RecordDropDeps["importText"] = (text) => {
  answerNextClipboardReadWith(text);
  return commands.loadKifuFromClipboard();
};

export async function openDroppedRecord(file: DroppedFile, deps: RecordDropDeps): Promise<void> {
  if (file.size > MAX_DROPPED_BYTES) {
    deps.log.warn(`Dropped file refused: ${file.name} has ${file.size} bytes`);
    deps.toasts.file.loadFailed(tooLargeText(file.name, MAX_DROPPED_BYTES / 1024 / 1024));
    return;
  }
  try {
    const text = decodeRecordBytes(new Uint8Array(await file.arrayBuffer()));
    const answer = await deps.importText(text);
    if (answer.status === "ok") {
      deps.log.info(`Opened dropped file: ${file.name}`);
      deps.toasts.file.kifuOpened(file.name);
      return;
    }
    deps.log.error(`Failed to open dropped file: ${errorText(answer.error)}`);
    deps.toasts.file.pasteFailed(answer.error);
  } catch (error) {
    deps.log.error(`Failed to read dropped file: ${errorText(error)}`);
    deps.toasts.file.loadFailed(errorText(error));
  }
}
