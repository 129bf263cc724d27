import { describe, expect, it } from "vitest";
import { openLink, openUrl, type OpenerDeps } from "./opener";

function deps(inDesktopWindow: boolean, answer: Promise<unknown>) {
  const calls: string[] = [];
  const tabs: string[] = [];
  const value: OpenerDeps = {
    invoke: (cmd, args) => {
      calls.push(`${cmd} ${String(args.url)}`);
      return answer;
    },
    inDesktopWindow,
    openTab: (url) => void tabs.push(url),
  };
  return { value, calls, tabs };
}

describe("openUrl", () => {
  it.each<[string, boolean, string[]]>([
    ["the desktop window leaves it to the system", true, []],
    ["a browser tab opens a new tab", false, ["https://example.org/help/"]],
  ])("%s", async (_, desktop, tabs) => {
    const run = deps(desktop, Promise.resolve(null));
    await openUrl("https://example.org/help/", run.value);
    expect(run.calls).toEqual(["plugin:opener|open_url https://example.org/help/"]);
    expect(run.tabs).toEqual(tabs);
  });

  it("opens nothing that the backend's scope refuses", async () => {
    const run = deps(false, Promise.reject("Not allowed to open url file:///etc/passwd"));
    await expect(openUrl("file:///etc/passwd", run.value)).rejects.toBe("Not allowed to open url file:///etc/passwd");
    expect(run.tabs).toEqual([]);
  });
});

describe("openLink", () => {
  it("logs a refusal once, saying what was not opened", async () => {
    const run = deps(false, Promise.reject("Not allowed to open url file:///etc/passwd"));
    const records: string[] = [];
    await openLink("file:///etc/passwd", "help", run.value, (message) => void records.push(message));
    expect(records).toEqual(["Failed to open help: Not allowed to open url file:///etc/passwd"]);
    expect(run.tabs).toEqual([]);
  });

  it("logs nothing when the link opens", async () => {
    const run = deps(false, Promise.resolve(null));
    const records: string[] = [];
    await openLink("https://example.org/help/", "help", run.value, (message) => void records.push(message));
    expect(records).toEqual([]);
    expect(run.tabs).toEqual(["https://example.org/help/"]);
  });
});
