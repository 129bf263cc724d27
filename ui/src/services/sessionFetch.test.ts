import { describe, expect, it } from "vitest";
import { createSessionFetch } from "./sessionFetch";

describe("the session fetch read from text", () => {
  it("answers the snapshot, a refusal as the error result, and lets a broken connection throw", async () => {
    const answers: (() => Promise<string>)[] = [
      async () => '{"settings":{},"active":null}',
      () => Promise.reject("not ready"),
      () => Promise.reject(new Error("the connection to the backend was closed")),
    ];
    const fetch = createSessionFetch(() => answers.shift()!());
    await expect(fetch()).resolves.toEqual({ status: "ok", data: { settings: {}, active: null } });
    await expect(fetch()).resolves.toEqual({ status: "error", error: "not ready" });
    await expect(fetch()).rejects.toThrow("closed");
  });
});
