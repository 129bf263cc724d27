import { describe, expect, it } from "vitest";
import { LevelDrag, levelAfterKey } from "./levelSlider";

describe("LevelDrag", () => {
  it("a drag from 3 over 9 to 7 commits once, with 7", () => {
    const drag = new LevelDrag(3);
    expect(drag.move(9)).toBe(9);
    expect(drag.move(7)).toBe(7);
    expect(drag.release()).toBe(7);
  });

  it.each<[number, number[], number | null]>([
    [3, [], null],
    [3, [8, 3], null],
    [0, [-4], null],
    [10, [14], null],
    [4, [12], 10],
    [4, [5.6], 6],
  ])("from %d over %j commits %j", (pressed, moves, expected) => {
    const drag = new LevelDrag(pressed);
    for (const value of moves) drag.move(value);
    expect(drag.release()).toBe(expected);
  });
});

describe("levelAfterKey", () => {
  it.each<[number, string, boolean, number | null]>([
    [5, "ArrowLeft", false, 4],
    [5, "ArrowDown", false, 4],
    [5, "ArrowRight", false, 6],
    [5, "ArrowUp", false, 6],
    [5, "PageUp", false, 10],
    [5, "PageDown", false, 0],
    [5, "ArrowUp", true, 10],
    [5, "ArrowLeft", true, 0],
    [5, "Home", false, 0],
    [5, "End", false, 10],
    [10, "ArrowRight", false, 10],
    [0, "ArrowLeft", false, 0],
    [5, "Enter", false, null],
    [5, "a", false, null],
  ])("%d with %s (shift %s) -> %j", (value, key, shift, expected) =>
    expect(levelAfterKey(value, key, shift)).toBe(expected),
  );
});
