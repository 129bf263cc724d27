import { beforeEach, describe, expect, it, vi } from "vitest";
import description from "./interface.json";

// The client against the backend's own description of its commands: one method per command, named
// in camelCase, sending exactly the declared argument keys in order with the values passed.

const sent: { cmd: string; args: Record<string, unknown> }[] = [];
let answer: () => Promise<unknown> = () => Promise.resolve(null);

vi.mock("../bridge", () => ({
  invoke: (cmd: string, args: Record<string, unknown>) => {
    sent.push({ cmd, args });
    return answer();
  },
  listen: () => () => undefined,
}));

const { commands } = await import("./commands");
type Method = (...args: unknown[]) => Promise<unknown>;
const methods = commands as unknown as Record<string, Method>;

const camel = (name: string) => name.replace(/_([a-z0-9])/g, (_, c: string) => c.toUpperCase());

beforeEach(() => {
  sent.length = 0;
  answer = () => Promise.resolve(null);
});

describe("the command client", () => {
  it("has one method for each of the 129 commands and nothing else", () => {
    expect(description.commands).toHaveLength(129);
    expect(Object.keys(commands).sort()).toEqual(description.commands.map((c) => camel(c.name)).sort());
    for (const command of description.commands) expect(command.method).toBe(camel(command.name));
  });

  it.each(description.commands.map((c) => [c.name, c] as const))(
    "%s sends its name and its argument keys in order",
    async (name, command) => {
      const values = command.arguments.map((argument, i) => ({ position: i, key: argument.key }));
      await methods[camel(name)](...values);
      expect(sent).toHaveLength(1);
      expect(sent[0].cmd).toBe(name);
      expect(Object.keys(sent[0].args)).toEqual(command.arguments.map((a) => a.key));
      command.arguments.forEach((argument, i) => expect(sent[0].args[argument.key]).toBe(values[i]));
      for (const argument of command.arguments) expect(argument.key).toBe(camel(argument.name));
    },
  );

  it("sends an empty object for a command without arguments", async () => {
    await commands.getSnapshot();
    expect(sent[0]).toEqual({ cmd: "get_snapshot", args: {} });
  });
});

describe("the command result", () => {
  it.each([
    ["a value", () => Promise.resolve({ a: 1 }), { status: "ok", data: { a: 1 } }],
    ["nothing", () => Promise.resolve(undefined), { status: "ok", data: null }],
    ["null", () => Promise.resolve(null), { status: "ok", data: null }],
    ["false", () => Promise.resolve(false), { status: "ok", data: false }],
    ["a refusal text", () => Promise.reject("Command x not found"), { status: "error", error: "Command x not found" }],
    [
      "a refusal object, unchanged",
      () => Promise.reject({ Session: { Workspace: { InternalError: "deep" } } }),
      { status: "error", error: { Session: { Workspace: { InternalError: "deep" } } } },
    ],
  ])("answers %s", async (_what, reply, expected) => {
    answer = reply;
    expect(await commands.clickOutside()).toEqual(expected);
  });

  it("throws an exception of the invocation itself on to the caller", async () => {
    const failure = new TypeError("the connection to the backend was closed");
    answer = () => Promise.reject(failure);
    await expect(commands.getSnapshot()).rejects.toBe(failure);
  });
});
