import { invoke } from "../bridge";
import { pageDialogStore } from "./pageDialogStore";

// File choosers and the native question. The desktop window has the toolkit's own dialogs behind
// the dialog plugin; in a browser the page cannot see the file system, so it asks for a path in a
// dialog of its own.

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenOptions {
  title?: string;
  filters?: DialogFilter[];
  directory?: boolean;
  multiple?: false;
}

export interface SaveOptions {
  title?: string;
  filters?: DialogFilter[];
  // The path the chooser starts at: its folder shown, its name filled in.
  defaultPath?: string;
}

export const kifuSaveFilters: DialogFilter[] = [{ name: "KIF棋譜", extensions: ["kif"] }];
export const kifuOpenFilters: DialogFilter[] = [
  { name: "棋譜ファイル", extensions: ["kif", "kifu", "ki2", "csa", "jkf", "sfen"] },
];

export interface FileDialogs {
  // The chosen path, or null when cancelled.
  open(options: OpenOptions): Promise<string | null>;
  save(options: SaveOptions): Promise<string | null>;
  // True for "yes".
  ask(message: string, options: { title: string; kind: "warning" | "info" | "error" }): Promise<boolean>;
  // Whether the save dialog has already asked about overwriting the path it answers.
  saveConfirmsOverwrite: boolean;
}

const nativeDialogs: FileDialogs = {
  open: async (options) => {
    const chosen = await invoke<string | string[] | null>("plugin:dialog|open", { options });
    return Array.isArray(chosen) ? (chosen[0] ?? null) : chosen;
  },
  save: (options) => invoke<string | null>("plugin:dialog|save", { options }),
  ask: (message, options) =>
    invoke<boolean>("plugin:dialog|ask", { message, title: options.title, kind: options.kind, yesButtonLabel: "はい", noButtonLabel: "いいえ" }),
  saveConfirmsOverwrite: true,
};

const pageDialogs: FileDialogs = {
  open: (options) =>
    pageDialogStore.getState().askPath({
      title: options.title ?? (options.directory ? "フォルダを開く" : "ファイルを開く"),
      confirmLabel: "開く",
      hint: options.directory ? "フォルダのパス" : hintFor(options.filters),
    }),
  save: (options) =>
    pageDialogStore.getState().askPath({
      title: options.title ?? "名前を付けて保存",
      confirmLabel: "保存",
      hint: hintFor(options.filters),
      initialPath: options.defaultPath,
    }),
  ask: (message, options) => pageDialogStore.getState().askQuestion({ title: options.title, message }),
  saveConfirmsOverwrite: false,
};

function hintFor(filters: DialogFilter[] | undefined): string {
  if (!filters?.length) return "ファイルのパス";
  return `${filters[0].name} (${filters[0].extensions.map((e) => `*.${e}`).join(", ")})`;
}

const inDesktopWindow = typeof window !== "undefined" && !!window.webkit?.messageHandlers?.tavum;
export const fileDialogs: FileDialogs = inDesktopWindow ? nativeDialogs : pageDialogs;
