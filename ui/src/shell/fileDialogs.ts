import { invoke } from "../bridge";
import { pageDialogStore } from "../store/pageDialogStore";
import { appStore } from "../store/appStore";
import { inDesktopWindow } from "./shellKind";
import { fileText } from "../messages/fileText";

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

export const kifuSaveFilters: DialogFilter[] = [{ name: fileText.kifuFilter, extensions: ["kif"] }];
export const kifuOpenFilters: DialogFilter[] = [
  { name: fileText.recordFilter, extensions: ["kif", "kifu", "ki2", "csa", "jkf", "sfen"] },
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
    invoke<boolean>("plugin:dialog|ask", { message, title: options.title, kind: options.kind, yesButtonLabel: fileText.yes, noButtonLabel: fileText.no }),
  saveConfirmsOverwrite: true,
};

export interface PageDialogDeps {
  // The current file's folder, else the working folder; null when there is neither.
  startFolder(): string | null;
}

function filterOf(filters: DialogFilter[] | undefined) {
  const first = filters?.[0];
  return { filterName: first?.name ?? null, extensions: first?.extensions.map((e) => e.toLowerCase()) ?? [] };
}

export function createPageDialogs(deps: PageDialogDeps): FileDialogs {
  return {
    open: (options) =>
      pageDialogStore.getState().askPath({
        title: options.title ?? (options.directory ? fileText.openFolder : fileText.openFile),
        confirmLabel: options.directory ? fileText.chooseThisFolder : fileText.open,
        mode: options.directory ? "folder" : "open",
        ...filterOf(options.filters),
        startFolder: deps.startFolder(),
      }),
    save: (options) =>
      pageDialogStore.getState().askPath({
        title: options.title ?? fileText.saveAs,
        confirmLabel: fileText.save,
        mode: "save",
        ...filterOf(options.filters),
        // Starts at the path asked for (the current record's): its folder shown, its name filled in.
        ...(options.defaultPath
          ? { startFolder: folderOf(options.defaultPath), initialName: nameOf(options.defaultPath) }
          : { startFolder: deps.startFolder() }),
      }),
    ask: (message, options) => pageDialogStore.getState().askQuestion({ title: options.title, message }),
    saveConfirmsOverwrite: false,
  };
}

// The name part of a path: "/a/b.kif" → "b.kif".
export function nameOf(path: string): string {
  return path.slice(path.lastIndexOf("/") + 1);
}

// The folder part of a path: "/a/b.kif" → "/a".
export function folderOf(path: string): string {
  const slash = path.lastIndexOf("/");
  return slash <= 0 ? "/" : path.slice(0, slash);
}

const pageDialogs = createPageDialogs({
  startFolder: () => {
    const snapshot = appStore.getState().snapshot;
    const current = snapshot?.file?.current;
    if (current) return folderOf(current);
    return snapshot?.explorer?.root ?? null;
  },
});

export const fileDialogs: FileDialogs = inDesktopWindow ? nativeDialogs : pageDialogs;
