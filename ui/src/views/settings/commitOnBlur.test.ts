import { describe, expect, it } from "vitest";
import { commitDraft, shownText, type Draft } from "./commitOnBlur";

// A field as the component drives it: typing, leaving and Escape over a stored value.
function field(value: string) {
  let draft: Draft = null;
  const commits: string[] = [];
  return {
    type: (text: string) => void (draft = text),
    leave: () => {
      const next = commitDraft(draft, value);
      draft = next.draft;
      if (next.commit !== null) commits.push(next.commit);
    },
    escape: () => void (draft = null),
    store: (next: string) => void (value = next),
    shown: () => shownText(draft, value),
    commits,
  };
}

describe("CommitOnBlurInput", () => {
  it("shows the stored value until something is typed, then the typed text", () => {
    const f = field("16");
    expect(f.shown()).toBe("16");
    f.type("32");
    expect(f.shown()).toBe("32");
    f.store("64");
    expect(f.shown()).toBe("32");
  });

  it("commits a changed text once on leaving and then shows the stored value again", () => {
    const f = field("16");
    f.type("32");
    f.leave();
    expect(f.commits).toEqual(["32"]);
    expect(f.shown()).toBe("16");
    f.leave();
    expect(f.commits).toEqual(["32"]);
  });

  it.each<[string, string[]]>([
    ["16", []],
    ["", [""]],
    [" 16", [" 16"]],
  ])("typing %j over 16 commits %j", (typed, expected) => {
    const f = field("16");
    f.type(typed);
    f.leave();
    expect(f.commits).toEqual(expected);
  });

  it("leaving without typing commits nothing", () => {
    const f = field("abc");
    f.leave();
    expect(f.commits).toEqual([]);
  });

  it("Escape drops the typed text without committing", () => {
    const f = field("16");
    f.type("99");
    f.escape();
    expect(f.shown()).toBe("16");
    f.leave();
    expect(f.commits).toEqual([]);
  });
});
