import { describe, expect, it } from "vitest";
import type { CommandResult } from "../generated/commands";
import { callCommand } from "./commandCall";

function listener() {
  const records: string[] = [];
  let notices = 0;
  return {
    records,
    notices: () => notices,
    options: { report: (message: string) => void records.push(message), onFailure: () => void notices++ },
  };
}

describe("callCommand", () => {
  it("passes a success's data through and reports nothing", async () => {
    const heard = listener();
    const called = await callCommand(async (): Promise<CommandResult<number, unknown>> => ({ status: "ok", data: 7 }), "Failed to count", heard.options);
    expect(called).toEqual({ ok: true, data: 7 });
    expect(heard.records).toEqual([]);
    expect(heard.notices()).toBe(0);
  });

  it.each<[string, () => Promise<CommandResult<null, unknown>>, string]>([
    ["a refusal", async () => ({ status: "error", error: { Board: "no" } }), 'Failed to click: {"Board":"no"}'],
    ["a refusal in words", async () => ({ status: "error", error: "盤がありません" }), "Failed to click: 盤がありません"],
    ["a broken call", () => Promise.reject(new Error("gone")), "Failed to click: Error: gone"],
    ["a call that throws before it is sent", () => { throw "Command click not found"; }, "Failed to click: Command click not found"],
  ])("reports %s once and tells the user once", async (_what, call, record) => {
    const heard = listener();
    expect(await callCommand(call, "Failed to click", heard.options)).toEqual({ ok: false });
    expect(heard.records).toEqual([record]);
    expect(heard.notices()).toBe(1);
  });

  it("needs no notice", async () => {
    const records: string[] = [];
    const called = await callCommand(() => Promise.reject("gone"), "Failed", { report: (m) => void records.push(m) });
    expect(called).toEqual({ ok: false });
    expect(records).toEqual(["Failed: gone"]);
  });
});
