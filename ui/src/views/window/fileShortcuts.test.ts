import { describe, expect, it } from "vitest";
import { fileCommandOf, type KeyPress } from "./fileShortcuts";

const press = (key: string, extra: Partial<KeyPress> = {}): KeyPress => ({ key, ctrlKey: true, metaKey: false, shiftKey: false, altKey: false, ...extra });

describe("the File menu's keys", () => {
  it.each<[string, KeyPress, boolean, string | null]>([
    ["Ctrl+N", press("n"), false, "newRecord"],
    ["Ctrl+O", press("o"), false, "open"],
    ["Ctrl+S", press("s"), false, "save"],
    ["Ctrl+S with caps lock", press("S"), false, "save"],
    ["Ctrl+Shift+S", press("S", { shiftKey: true }), false, "saveAs"],
    ["Ctrl+C", press("c"), false, "copyKif"],
    ["Ctrl+V", press("v"), false, "paste"],
    ["Ctrl+C in a text field is the field's", press("c"), true, null],
    ["Ctrl+V in a text field is the field's", press("v"), true, null],
    ["Ctrl+S in a text field still saves", press("s"), true, "save"],
    ["Ctrl+Shift+S in a text field still saves as", press("S", { shiftKey: true }), true, "saveAs"],
    ["a plain letter", press("n", { ctrlKey: false }), false, null],
    ["Ctrl+Alt+N", press("n", { altKey: true }), false, null],
    ["Ctrl+Shift+N", press("N", { shiftKey: true }), false, null],
    ["Ctrl+X", press("x"), false, null],
  ])("%s", (_, key, textHasFocus, command) => {
    expect(fileCommandOf(key, textHasFocus)).toBe(command);
  });
});
