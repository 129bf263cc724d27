import { describe, expect, it } from "vitest";
import { boardImagesFor, kingFormsForView, levelSuffix, resolveBuiltinImage, spriteCell } from "./images";

const table = {
  "/src/assets/images/board/board-0.png": "/assets/board-0-a.png",
  "/src/assets/images/board/board-80.png": "/assets/board-80-b.png",
  "/src/assets/images/board/board-100.png": "/assets/board-100-c.png",
};

describe("pictures by colour depth", () => {
  it.each([
    [7.6, 80],
    [10.4, 100],
    [-3, 0],
    [5, 50],
    [4.5, 50],
  ])("level %d is suffix %d", (level, suffix) => expect(levelSuffix(level)).toBe(suffix));

  it.each([
    [7.6, "/assets/board-80-b.png"],
    [12, "/assets/board-100-c.png"],
    [3, "/assets/board-0-a.png"],
  ])("level %d picks %s, falling back to level 0", (level, key) => expect(resolveBuiltinImage(table, "board", level)).toBe(key));

  it("falls back to any picture of the kind, then to none", () => {
    expect(resolveBuiltinImage({ "/x/board-30.png": "/assets/b30.png" }, "board", 5)).toBe("/assets/b30.png");
    expect(resolveBuiltinImage({}, "board", 5)).toBeNull();
  });

  it("uses pieces at level 5 and the rest at level 0 without settings", () => {
    const images = boardImagesFor(null);
    expect(images.pieces).toMatch(/pieces-50/);
    for (const kind of ["board", "standl", "standr", "box"] as const) expect(images[kind]).toMatch(new RegExp(`${kind}-0[-.]`));
  });
});

describe("sprite cells", () => {
  const kings = { black_is_gyoku: true, white_is_gyoku: false };
  it.each([
    ["King", "Black", 0, 1],
    ["King", "White", 0, 2],
    ["Pawn", "Black", 7, 0],
    ["ProPawn", "White", 7, 3],
    ["ProSilver", "Black", 4, 1],
    ["Gold", "White", 3, 2],
  ] as const)("%s drawn as %s is column %d row %d", (type, color, column, row) =>
    expect(spriteCell(type, color, kings)).toEqual({ column, row }),
  );

  it("exchanges the king forms in the flipped view, so White's 玉 is drawn upright as 玉", () => {
    const forms = kingFormsForView({ black_is_gyoku: false, white_is_gyoku: true }, true);
    expect(spriteCell("King", "Black", forms)).toEqual({ column: 0, row: 1 });
  });
});
