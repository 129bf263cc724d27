import { describe, expect, it } from "vitest";
import { isSuppressedKey } from "./browserBehaviour";

describe("suppressed keys", () => {
  const key = (key: string, mods: { ctrlKey?: boolean; metaKey?: boolean; shiftKey?: boolean } = {}) => ({
    key,
    ctrlKey: false,
    metaKey: false,
    ...mods,
  });
  it.each([
    [key("F5"), true],
    [key("F5", { shiftKey: true }), true],
    [key("F5", { ctrlKey: true }), true],
    [key("r", { ctrlKey: true }), true],
    [key("R", { ctrlKey: true, shiftKey: true }), true],
    [key("p", { metaKey: true }), true],
    [key("r"), false],
    [key("s", { ctrlKey: true }), false],
    [key("F6"), false],
  ])("%j: %s", (event, expected) => expect(isSuppressedKey(event)).toBe(expected));
});
