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
import { type FileCommand, shortcutLabel } from "./fileShortcuts";
import { lastPathComponent, parentFolder } from "./windowTitle";
import { callCommand } from "../../services/commandCall";
import { windowText } from "../../messages/windowText";

// The File menu's entries and what each one runs; the commands that have keys are also run by them.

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

// An action that ends the session's mode and asks about unsaved changes first.
const guardedBy = (c: FileMenuContext, description: string, action: () => Promise<void>) => () =>
  void c.requestModeSwitch(() => c.actions.guardedExecute(action, description));

const copyWith =
  (c: FileMenuContext, run: () => Promise<{ status: string; error?: unknown }>, what: string, done: () => void) => async () => {
    try {
      const answer = await run();
      if (answer.status === "ok") return done();
      log.error(`Failed to copy ${what}: ${JSON.stringify(answer.error)}`);
    } catch (error) {
      log.error(`Failed to copy ${what}: ${errorText(error)}`);
    }
    c.toasts.file.copyFailed();
  };

export function fileMenuCommands(c: FileMenuContext): Record<FileCommand, () => void> {
  const guarded = (description: string, action: () => Promise<void>) => guardedBy(c, description, action);

  const newRecord = guarded(windowText.creatingNew, async () => {
    await callCommand(() => commands.createNewKifu(), "Failed to create new kifu");
  });
  const open = guarded(windowText.openingFile, async () => {
    try {
      const path = await fileDialogs.open({ filters: kifuOpenFilters, multiple: false });
      if (path) await openPath(path, c.toasts, "dialog");
    } catch (error) {
      log.error(`Failed to open file dialog: ${errorText(error)}`);
    }
  });
  const paste = () => {
    log.trace("Paste from menu clicked");
    guarded(windowText.pastingRecord, async () => {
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

  return {
    newRecord,
    open,
    save: () => void c.actions.handleSave(),
    saveAs: () => void c.actions.handleSaveAs(),
    copyKif: copyWith(c, () => commands.copyKifuToClipboard(), "KIF", c.toasts.file.kifCopied),
    paste,
  };
}

export function fileMenuEntries(c: FileMenuContext): MenuEntry[] {
  const run = fileMenuCommands(c);
  const keyed = (label: string, command: FileCommand): MenuEntry => ({
    kind: "item",
    label,
    onSelect: run[command],
    shortcut: shortcutLabel[command],
  });
  const openRecent = (path: string) =>
    guardedBy(c, windowText.openingFile, async () => {
      try {
        await openPath(path, c.toasts, "recent");
      } catch (error) {
        log.error(`Failed to open recent file: ${errorText(error)}`);
        c.toasts.file.loadFailed();
      }
    });
  const inGame = c.sessionType === "Game";
  const inAnalysis = c.sessionType === "Analysis";
  const entries: MenuEntry[] = [
    keyed(windowText.newRecord, "newRecord"),
    keyed(windowText.open, "open"),
  ];
  if (c.recent.length > 0) {
    entries.push(
      { kind: "separator" },
      {
        kind: "submenu",
        label: windowText.recent,
        // Two records of the same name are told apart by their folders.
        entries: c.recent.map((path) => ({
          kind: "item",
          label: lastPathComponent(path) || path,
          detail: parentFolder(path),
          onSelect: openRecent(path),
        })),
      },
    );
  }
  entries.push(
    { kind: "separator" },
    keyed(windowText.save, "save"),
    keyed(windowText.saveAs, "saveAs"),
    { kind: "separator" },
    keyed(windowText.copyKif, "copyKif"),
    {
      kind: "item",
      label: windowText.copySfen,
      onSelect: copyWith(c, () => commands.copyCurrentSfenToClipboard(), "SFEN", c.toasts.file.sfenCopied),
    },
    keyed(windowText.paste, "paste"),
    { kind: "separator" },
    {
      kind: "item",
      label: windowText.gameInfo,
      onSelect: c.openGameInfo,
      disabled: inGame || inAnalysis,
      tooltip: inGame ? windowText.noGameInfoInGame : inAnalysis ? windowText.noGameInfoInAnalysis : undefined,
    },
    { kind: "separator" },
    {
      kind: "item",
      label: windowText.quit,
      onSelect: () => void windowShell.requestClose().catch((error) => log.error(`Close window failed: ${errorText(error)}`)),
    },
  );
  return entries;
}
