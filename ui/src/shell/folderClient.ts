import { invoke } from "../bridge";

// The browser shell's listing of folders, behind the page's own file dialog: the page cannot see
// the file system of the machine the program runs on, so it asks the program.

export interface FolderEntry {
  name: string;
  folder: boolean;
}

export interface FolderListing {
  // What was asked for, resolved ("~" expanded, a relative name taken from the folder shown).
  path: string;
  kind: "folder" | "file" | "missing" | "other";
  // The folder listed: the path itself, or the folder it is in.
  folder: string;
  parent: string | null;
  home: string;
  entries: FolderEntry[];
  truncated: boolean;
}

export interface ListArgs {
  path: string;
  base: string | null;
  extensions: string[];
  foldersOnly: boolean;
}

export interface FolderClient {
  list(args: ListArgs): Promise<FolderListing>;
  createFolder(args: { path: string; base: string }): Promise<{ path: string }>;
}

export const folderClient: FolderClient = {
  list: (args) => invoke<FolderListing>("browser_list_folder", { ...args }),
  createFolder: (args) => invoke<{ path: string }>("browser_create_folder", { ...args }),
};
