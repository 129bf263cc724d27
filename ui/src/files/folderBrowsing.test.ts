import { describe, expect, it } from "vitest";
import type { FolderClient, FolderListing } from "../shell/folderClient";
import { decide } from "./folderBrowsing";

const shown: FolderListing = {
  path: "/home/me/棋譜",
  kind: "folder",
  folder: "/home/me/棋譜",
  parent: "/home/me",
  home: "/home/me",
  entries: [],
  truncated: false,
};

// A listing that answers every path with the kind the table gives it.
function client(kinds: Record<string, FolderListing["kind"]>, asked: unknown[] = []): FolderClient {
  return {
    list: async (args) => {
      asked.push(args);
      const path = args.path.startsWith("/") ? args.path : `${args.base}/${args.path}`;
      const kind = kinds[path];
      if (!kind) throw "フォルダが見つかりません: /nowhere";
      return { ...shown, path, kind, folder: kind === "folder" ? path : shown.folder };
    },
    createFolder: async () => ({ path: "" }),
  };
}

describe("the file dialog's confirm", () => {
  const kinds = {
    "/home/me/棋譜/a.kif": "file",
    "/home/me/棋譜/new.kif": "missing",
    "/home/me/棋譜/2024": "folder",
    "/home/me/棋譜/pipe": "other",
  } as const;
  it.each<[string, "open" | "save" | "folder", string, unknown]>([
    ["opens a file", "open", "a.kif", { kind: "answer", path: "/home/me/棋譜/a.kif" }],
    ["saves over a file (the overwrite question follows)", "save", "a.kif", { kind: "answer", path: "/home/me/棋譜/a.kif" }],
    ["saves to a new name", "save", "new.kif", { kind: "answer", path: "/home/me/棋譜/new.kif" }],
    ["does not open a missing file", "open", "new.kif", { kind: "error", message: "見つかりません: /home/me/棋譜/new.kif" }],
    ["goes into a typed folder", "open", "2024", { kind: "show" }],
    ["chooses a typed folder", "folder", "2024", { kind: "answer", path: "/home/me/棋譜/2024" }],
    ["chooses the folder shown", "folder", "  ", { kind: "answer", path: "/home/me/棋譜" }],
    ["does not choose a file as a folder", "folder", "a.kif", { kind: "error", message: "フォルダではありません: /home/me/棋譜/a.kif" }],
    ["does not open a FIFO", "open", "pipe", { kind: "error", message: "ファイルとして開けません: /home/me/棋譜/pipe" }],
    ["asks for a name", "save", "", { kind: "error", message: "ファイル名を入力してください" }],
    ["says why a path is not there", "open", "/nowhere/x.kif", { kind: "error", message: "フォルダが見つかりません: /nowhere" }],
  ])("%s", async (_, mode, typed, expected) => {
    const decision = await decide({ mode, extensions: ["kif"], shown }, typed, client(kinds));
    expect(decision).toMatchObject(expected as object);
  });

  it("resolves the typed text against the folder shown, with the dialog's filter", async () => {
    const asked: unknown[] = [];
    await decide({ mode: "open", extensions: ["kif", "csa"], shown }, " a.kif ", client(kinds, asked));
    expect(asked).toEqual([{ path: "a.kif", base: "/home/me/棋譜", extensions: ["kif", "csa"], foldersOnly: false }]);
  });
});
