import { describe, expect, it } from "vitest";
import type { EngineProfileEntry, OptionKind, OptionValue } from "../../generated/commands";
import { profile } from "../../store/testSnapshots";
import {
  isDuplicateName,
  movedOrder,
  neighbourAfterRemoval,
  profileStatus,
  reconcileSelection,
  selectionAfterRemoval,
  shownOption,
  sortedOptionNames,
  spinValueOf,
  withOptionValue,
} from "./engineProfileRules";

const builtin = { ...profile("b", "Tavum Engine v1", "NotFetched"), builtin: true };
const list = (...names: string[]) => [builtin, ...names.map((name) => profile(name, `${name} engine`, "NotFetched"))];

describe("the selection after a profile is removed", () => {
  // Removing `removed` with `selected` chosen: the neighbour is picked before sending, and the
  // selection changes only when the removed profile was the selected one.
  it.each<[string, string[], string, string | null, string | null]>([
    ["the only user profile selects the built-in one", ["x"], "x", "x", "b"],
    ["a middle one selects the one after it", ["x", "y", "z"], "y", "y", "z"],
    ["the last one selects the one before it", ["x", "y", "z"], "z", "z", "y"],
    ["an unselected one keeps the selection", ["x", "y", "z"], "z", "x", "x"],
    ["with nothing selected nothing is selected", ["x"], "x", null, null],
  ])("%s", (_, names, removed, selected, expected) => {
    const neighbour = neighbourAfterRemoval(list(...names), removed);
    expect(selectionAfterRemoval(selected, removed, neighbour)).toBe(expected);
  });

  it("a list of one has no neighbour", () => expect(neighbourAfterRemoval([builtin], "b")).toBeNull());
  it("an unknown id has no neighbour", () => expect(neighbourAfterRemoval(list("x"), "q")).toBeNull());
});

describe("reconcileSelection", () => {
  it.each<[string, EngineProfileEntry[], string | null, string | null]>([
    ["an empty list selects nothing", [], "x", null],
    ["nothing selected takes the first profile", list("x"), null, "b"],
    ["a selection that is gone takes the first profile", list("x"), "gone", "b"],
    ["a selection still listed stays", list("x", "y"), "y", "y"],
  ])("%s", (_, profiles, selected, expected) => expect(reconcileSelection(profiles, selected)).toBe(expected));
});

describe("isDuplicateName", () => {
  const profiles = list("x", "y");
  it.each<[string, string, boolean]>([
    ["y engine", "x engine", true],
    ["  y engine ", "x engine", true],
    ["Tavum Engine v1", "x engine", true],
    ["x engine", "x engine", false],
    [" x engine ", "x engine", false],
    ["", "x engine", false],
    ["   ", "x engine", false],
    ["z engine", "x engine", false],
    ["Y ENGINE", "x engine", false],
  ])("%j renaming %j: %s", (text, current, expected) => expect(isDuplicateName(text, current, profiles)).toBe(expected));
});

describe("profileStatus", () => {
  it.each<[string, Parameters<typeof profileStatus>[0], string]>([
    ["no entry", undefined, "none"],
    ["a failed fetch", { info: "FailedToFetch", option_warnings: { Hash: "Unsupported" } }, "error"],
    ["a warning", { info: "NotFetched", option_warnings: { Hash: "InvalidValue" } }, "warning"],
    ["nothing wrong", { info: "PathNotSet", option_warnings: {} }, "ok"],
  ])("%s", (_, entry, expected) => expect(profileStatus(entry)).toBe(expected));
});

describe("sortedOptionNames", () => {
  it("ignores case and accents", () =>
    expect(sortedOptionNames({ USI_Hash: 0, threads: 0, Écart: 0, BookFile: 0, alpha: 0 })).toEqual([
      "alpha",
      "BookFile",
      "Écart",
      "threads",
      "USI_Hash",
    ]));
});

describe("shownOption", () => {
  const spin: OptionKind = { Spin: { default: 16, min: 1, max: 1024 } };
  it.each<[string, OptionKind, OptionValue | undefined, ReturnType<typeof shownOption>]>([
    ["a set spin value", spin, { Int: 64 }, { kind: "Spin", value: 64, min: 1, max: 1024 }],
    ["a spin default", spin, undefined, { kind: "Spin", value: 16, min: 1, max: 1024 }],
    ["a set value of another type", spin, { Str: "64" }, { kind: "Spin", value: 16, min: 1, max: 1024 }],
    ["a spin fallback", { Spin: { default: null, min: null, max: null } }, undefined, { kind: "Spin", value: 0, min: null, max: null }],
    ["a check fallback", { Check: { default: null } }, undefined, { kind: "Check", value: false }],
    ["a set check", { Check: { default: false } }, { Bool: true }, { kind: "Check", value: true }],
    ["a combo default", { Combo: { default: "b", vars: ["a", "b"] } }, undefined, { kind: "Combo", value: "b", vars: ["a", "b"] }],
    ["a filename fallback", { Filename: { default: null } }, undefined, { kind: "Filename", value: "" }],
    ["a set string", { String: { default: "x" } }, { Str: "y" }, { kind: "String", value: "y" }],
    ["a button", { Button: { default: null } }, undefined, { kind: "Button" }],
  ])("%s", (_, kind, set, expected) => expect(shownOption(kind, set)).toEqual(expected));
});

describe("spinValueOf", () => {
  it.each<[string, number | null]>([
    ["12.7", 12],
    ["-3", -3],
    ["  8", 8],
    ["5000000", 5000000],
    ["abc", null],
    ["", null],
  ])("%j -> %j", (text, expected) => expect(spinValueOf(text)).toBe(expected));
});

describe("withOptionValue", () => {
  it("replaces one option and keeps the others", () => {
    const before = { Threads: { Int: 2 }, USI_Hash: { Int: 256 } };
    expect(withOptionValue(before, "Threads", { Int: 4 })).toEqual({ Threads: { Int: 4 }, USI_Hash: { Int: 256 } });
    expect(before.Threads).toEqual({ Int: 2 });
  });
});

describe("movedOrder", () => {
  it.each<[string, string, string[]]>([
    ["a", "c", ["b", "c", "a"]],
    ["c", "a", ["c", "a", "b"]],
    ["b", "b", ["a", "b", "c"]],
    ["q", "a", ["a", "b", "c"]],
  ])("%s over %s", (dragged, over, expected) => expect(movedOrder(["a", "b", "c"], dragged, over)).toEqual(expected));
});
