import { describe, expect, it } from "vitest";
import { installConsoleForwarding } from "./console";

function fakeConsole() {
  const printed: unknown[][] = [];
  const target = {
    log: (...a: unknown[]) => printed.push(["log", ...a]),
    debug: (...a: unknown[]) => printed.push(["debug", ...a]),
    info: (...a: unknown[]) => printed.push(["info", ...a]),
    warn: (...a: unknown[]) => printed.push(["warn", ...a]),
    error: (...a: unknown[]) => printed.push(["error", ...a]),
    assert: (...a: unknown[]) => printed.push(["assert", ...a]),
  };
  return { target, printed };
}

describe("console forwarding", () => {
  it("prints as before and writes one record at the function's level", async () => {
    const { target, printed } = fakeConsole();
    const records: [number, string][] = [];
    installConsoleForwarding(target as never, async (level, message) => void records.push([level, message]));
    target.log("moved", { to: "7六" });
    target.debug("d");
    target.info("i");
    target.warn("w", 3);
    target.error(new Error("boom"));
    expect(printed[0]).toEqual(["log", "moved", { to: "7六" }]);
    expect(records).toEqual([
      [1, 'moved {"to":"7六"}'],
      [2, "d"],
      [3, "i"],
      [4, "w 3"],
      [5, "Error: boom"],
    ]);
  });

  it("an assertion that fails writes an error record; one that holds writes none", () => {
    const { target } = fakeConsole();
    const records: string[] = [];
    installConsoleForwarding(target as never, async (_level, message) => void records.push(message));
    target.assert(true, "fine");
    target.assert(false, "bad", 1);
    target.assert(false);
    expect(records).toEqual(["Assertion failed: bad 1", "Assertion failed: Assertion failed"]);
  });

  it("a record that cannot be written is reported through the previous function", async () => {
    const { target, printed } = fakeConsole();
    installConsoleForwarding(target as never, () => Promise.reject("closed"));
    target.info("x");
    await Promise.resolve();
    await Promise.resolve();
    expect(printed).toContainEqual(["info", "[LOG ERROR]", "closed"]);
  });
});
