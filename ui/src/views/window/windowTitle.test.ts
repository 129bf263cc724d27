import { describe, expect, it } from "vitest";
import { type TitleInputs, titleBarText, windowTitleFor } from "./windowTitle";

const base: TitleInputs = {
  currentPath: null,
  changed: false,
  autoSaveEnabled: false,
  autoSaveFailed: false,
  commentPending: false,
  flipped: false,
};

describe("record titles", () => {
  it.each<[string, Partial<TitleInputs>, string, string]>([
    ["no file", {}, "無題", "盤翠"],
    ["no file, changed", { changed: true }, "無題 *", "盤翠"],
    ["no file, flipped", { flipped: true }, "無題 [反転中]", "盤翠"],
    ["a saved file", { currentPath: "/k/game.kif" }, "game.kif", "game.kif - 盤翠"],
    ["a changed file", { currentPath: "/k/game.kif", changed: true }, "game.kif *", "game.kif * - 盤翠"],
    ["Windows separators", { currentPath: "C:\\k\\a.kif", changed: true }, "a.kif *", "a.kif * - 盤翠"],
    ["automatic saving covers a change", { currentPath: "/k/g.kif", changed: true, autoSaveEnabled: true }, "g.kif", "g.kif - 盤翠"],
    [
      "a failed automatic save shows the mark",
      { currentPath: "/k/g.kif", changed: true, autoSaveEnabled: true, autoSaveFailed: true },
      "g.kif *",
      "g.kif * - 盤翠",
    ],
    [
      "a pending comment is unsaved even with nothing changed",
      { currentPath: "/k/g.kif", autoSaveEnabled: true, commentPending: true },
      "g.kif *",
      "g.kif * - 盤翠",
    ],
    ["a path ending in a separator", { currentPath: "/k/dir/" }, "無題", "/k/dir/ - 盤翠"],
    ["changed and flipped", { currentPath: "/k/g.kif", changed: true, flipped: true }, "g.kif * [反転中]", "g.kif * - 盤翠"],
  ])("%s", (_, fields, bar, native) => {
    const inputs = { ...base, ...fields };
    expect(titleBarText(inputs)).toBe(bar);
    expect(windowTitleFor(inputs)).toBe(native);
  });
});
