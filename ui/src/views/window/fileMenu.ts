import type { FileActions } from "../../files/fileActions";
import { toastLoaded, toastOpened } from "../../files/recordArrival";
import { commands, type KifuFormat } from "../../generated/commands";
import { errorText, log } from "../../log";
import { errorDescription, kifuFormatLabel } from "../../messages/errorText";
import { fileDialogs, kifuOpenFilters } from "../../shell/fileDialogs";
import { windowShell } from "../../shell/windowShell";
import type { ToastCatalog } from "../../toast/catalog";
import type { MenuEntry } from "../common/Menu";
import type { Proceed } from "../session/modeSwitchController";
import { lastPathComponent } from "./windowTitle";

// The File menu's entries and what each one runs.

export interface FileMenuContext {
  actions: FileActions;
  requestModeSwitch(onProceed: Proceed): Promise<void>;
  toasts: ToastCatalog;
  recent: string[];
  sessionType: string | null;
  openGameInfo(): void;
}

async function openPath(path: string, toasts: ToastCatalog, failure: "dialog" | "recent"): Promise<void> {
  const answer = await commands.openKifuFile(path);
  if (answer.status === "ok") {
    await toastOpened(toasts, lastPathComponent(path));
    return;
  }
  if (failure === "recent") {
    log.error(`Failed to open recent file: ${errorText(answer.error)}`);
    toasts.file.loadFailed();
  } else {
    const description = errorDescription(answer.error);
    log.error(`Failed to open file: ${description}`);
    toasts.file.loadFailed(description);
  }
}

export function fileMenuEntries(c: FileMenuContext): MenuEntry[] {
  const guarded = (description: string, action: () => Promise<void>) => () =>
    void c.requestModeSwitch(() => c.actions.guardedExecute(action, description));

  const newRecord = guarded("新規作成する", async () => {
    try {
      const answer = await commands.createNewKifu();
      if (answer.status === "error") log.error(`Failed to create new kifu: ${errorText(answer.error)}`);
    } catch (error) {
      log.error(`Failed to create new kifu: ${errorText(error)}`);
    }
  });
  const open = guarded("ファイルを開く", async () => {
    try {
      const path = await fileDialogs.open({ filters: kifuOpenFilters, multiple: false });
      if (path) await openPath(path, c.toasts, "dialog");
    } catch (error) {
      log.error(`Failed to open file dialog: ${errorText(error)}`);
    }
  });
  const openRecent = (path: string) =>
    guarded("ファイルを開く", async () => {
      try {
        await openPath(path, c.toasts, "recent");
      } catch (error) {
        log.error(`Failed to open recent file: ${errorText(error)}`);
        c.toasts.file.loadFailed();
      }
    });
  const copy = (run: () => Promise<{ status: string; error?: unknown }>, what: string, done: () => void) => async () => {
    try {
      const answer = await run();
      if (answer.status === "ok") return done();
      log.error(`Failed to copy ${what}: ${JSON.stringify(answer.error)}`);
    } catch (error) {
      log.error(`Failed to copy ${what}: ${errorText(error)}`);
    }
    c.toasts.file.copyFailed();
  };
  const paste = () => {
    log.trace("Paste from menu clicked");
    guarded("棋譜を貼り付ける", async () => {
      try {
        const answer = await commands.loadKifuFromClipboard();
        if (answer.status === "ok") {
          const name = kifuFormatLabel(answer.data as KifuFormat);
          log.info(`Loaded kifu from clipboard: ${name} format`);
          await toastLoaded(c.toasts, answer.data as KifuFormat);
        } else {
          log.error(`Failed to load kifu from clipboard: ${JSON.stringify(answer.error)}`);
          c.toasts.file.pasteFailed(answer.error);
        }
      } catch (error) {
        log.error(`Failed to load kifu from clipboard: ${errorText(error)}`);
        c.toasts.file.pasteFailed(error);
      }
    })();
  };

  const inGame = c.sessionType === "Game";
  const inAnalysis = c.sessionType === "Analysis";
  const entries: MenuEntry[] = [
    { kind: "item", label: "新規", onSelect: newRecord },
    { kind: "item", label: "開く", onSelect: open },
  ];
  if (c.recent.length > 0) {
    entries.push(
      { kind: "separator" },
      {
        kind: "submenu",
        label: "最近開いた棋譜",
        entries: c.recent.map((path) => ({ kind: "item", label: lastPathComponent(path) || path, onSelect: openRecent(path) })),
      },
    );
  }
  entries.push(
    { kind: "separator" },
    { kind: "item", label: "保存", onSelect: () => void c.actions.handleSave() },
    { kind: "item", label: "名前を付けて保存", onSelect: () => void c.actions.handleSaveAs() },
    { kind: "separator" },
    { kind: "item", label: "KIFをコピー", onSelect: copy(() => commands.copyKifuToClipboard(), "KIF", c.toasts.file.kifCopied) },
    {
      kind: "item",
      label: "現在局面のSFENをコピー",
      onSelect: copy(() => commands.copyCurrentSfenToClipboard(), "SFEN", c.toasts.file.sfenCopied),
    },
    { kind: "item", label: "棋譜の貼り付け", onSelect: paste },
    { kind: "separator" },
    {
      kind: "item",
      label: "棋譜情報",
      onSelect: c.openGameInfo,
      disabled: inGame || inAnalysis,
      tooltip: inGame ? "対局中は棋譜情報を編集できません" : inAnalysis ? "解析中は棋譜情報を編集できません" : undefined,
    },
    { kind: "separator" },
    {
      kind: "item",
      label: "終了",
      onSelect: () => void windowShell.requestClose().catch((error) => log.error(`Close window failed: ${errorText(error)}`)),
    },
  );
  return entries;
}
