import { describe, expect, it } from "vitest";
import { compareVersions, isNewerVersion } from "./versionCompare";

describe("compareVersions", () => {
  it.each<[string, string, -1 | 0 | 1 | null]>([
    ["1.2.3", "1.2.3", 0],
    ["v1.2.3", "1.2.3", 0],
    ["1.2.3+build.5", "1.2.3", 0],
    ["1.2.4", "1.2.3", 1],
    ["1.3.0", "1.2.9", 1],
    ["2.0.0", "1.99.99", 1],
    ["1.10.0", "1.9.0", 1],
    ["1.2.3", "1.2.10", -1],
    ["1.2.3-beta.1", "1.2.3", -1],
    ["1.2.3", "1.2.3-rc.1", 1],
    ["1.2.3-alpha", "1.2.3-beta", -1],
    ["1.2.3-beta.2", "1.2.3-beta.11", -1],
    ["1.2.3-beta", "1.2.3-beta.1", -1],
    ["1.2.3-1", "1.2.3-alpha", -1],
    ["1.2", "1.2.0", null],
    ["1.2.3.4", "1.2.3", null],
    ["01.2.3", "1.2.3", null],
    ["", "1.2.3", null],
    ["latest", "1.0.0", null],
  ])("%j against %j", (a, b, expected) => {
    expect(compareVersions(a, b)).toBe(expected);
    if (expected !== null) expect(compareVersions(b, a)).toBe(expected === 0 ? 0 : -expected);
  });
});

describe("isNewerVersion", () => {
  it.each<[string, string, boolean]>([
    ["1.0.1", "1.0.0", true],
    ["1.0.0", "1.0.0", false],
    ["0.9.9", "1.0.0", false],
    ["1.0.0-rc.1", "1.0.0", false],
    ["1.0.0", "1.0.0-rc.1", true],
    ["garbage", "1.0.0", false],
    ["1.0.1", "garbage", false],
  ])("%j over %j: %s", (offered, current, expected) => expect(isNewerVersion(offered, current)).toBe(expected));
});
