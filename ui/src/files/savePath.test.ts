import { describe, expect, it, vi } from "vitest";
import type { CommandResult } from "../generated/commands";
import { overwriteQuestion, resolveSavePath, withKifExtension } from "./savePath";

describe("withKifExtension", () => {
  it.each([
    ["game", "game.kif"],
    ["game.kif", "game.kif"],
    ["game.KIFU", "game.KIFU"],
    ["game.Kif", "game.Kif"],
    ["  game  ", "game.kif"],
    ["", ""],
    ["   ", ""],
    ["a.b/game", "a.b/game.kif"],
    ["/k/abc.csa", "/k/abc.csa.kif"],
    [".kif", ".kif.kif"],
    ["/k/.kif", "/k/.kif.kif"],
    ["game.", "game..kif"],
  ])("%j → %j", (text, expected) => expect(withKifExtension(text)).toBe(expected));
});

describe("resolveSavePath", () => {
  const ok = (data: boolean): CommandResult<boolean, unknown> => ({ status: "ok", data });
  const refused: CommandResult<boolean, unknown> = { status: "error", error: { Io: "permission denied" } };
  const deps = (exists: CommandResult<boolean, unknown>, answer: boolean) => ({
    fileExists: vi.fn(async () => exists),
    confirmOverwrite: vi.fn(async () => answer),
  });

  it.each<[string, string, CommandResult<boolean, unknown>, boolean, string | null, boolean]>([
    ["a name the dialog confirmed", "/k/game.kif", ok(true), false, "/k/game.kif", false],
    ["a new file", "/k/game", ok(false), false, "/k/game.kif", false],
    ["an existing file, overwrite accepted", "/k/game", ok(true), true, "/k/game.kif", true],
    ["an existing file, overwrite declined", "/k/game", ok(true), false, null, true],
    ["an unknown existence asks, declined", "/k/game", refused, false, null, true],
    ["an unknown existence asks, accepted", "/k/game", refused, true, "/k/game.kif", true],
    ["trimmed text differs from the dialog's", " /k/game.kif ", ok(true), true, "/k/game.kif", true],
  ])("%s", async (_, chosen, exists, answer, expected, asked) => {
    const d = deps(exists, answer);
    expect(await resolveSavePath(chosen, d)).toBe(expected);
    expect(d.confirmOverwrite).toHaveBeenCalledTimes(asked ? 1 : 0);
    if (asked) expect(d.confirmOverwrite).toHaveBeenCalledWith(overwriteQuestion("/k/game.kif"));
  });

  it("checks the exact path when the dialog did not ask about overwriting", async () => {
    const d = deps(ok(true), false);
    expect(await resolveSavePath("/k/game.kif", d, false)).toBeNull();
    expect(d.fileExists).toHaveBeenCalledWith("/k/game.kif");
  });

  it("gives nothing for an empty name", async () => {
    const d = deps(ok(false), true);
    expect(await resolveSavePath("  ", d)).toBeNull();
    expect(d.fileExists).not.toHaveBeenCalled();
  });

  it("names the file in the question", () => {
    expect(overwriteQuestion("/k/a.b/game.kif")).toBe("game.kif は既に存在します。\n上書きしますか?");
  });
});
