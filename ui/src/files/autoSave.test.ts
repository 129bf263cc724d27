import { describe, expect, it } from "vitest";
import { type AutoSaveInputs, type AutoSaveMemory, autoSaveStep, initialAutoSaveMemory } from "./autoSave";

const editing: AutoSaveInputs = {
  changed: false,
  enabled: true,
  currentPath: "/k/g.kif",
  revision: 1,
  sessionType: "KifuEdit",
  reviewActive: false,
};

// Runs the steps in order and answers the path written at each.
function run(steps: Partial<AutoSaveInputs>[], memory: AutoSaveMemory = initialAutoSaveMemory) {
  const written: (string | null)[] = [];
  for (const step of steps) {
    const decision = autoSaveStep(memory, { ...editing, ...step });
    written.push(decision.saveTo);
    memory = decision.memory;
  }
  return written;
}

describe("automatic saving", () => {
  it.each<[string, Partial<AutoSaveInputs>[], (string | null)[]]>([
    ["an unchanged record is not written", [{}], [null]],
    ["a change is written at once", [{}, { changed: true, revision: 2 }], [null, "/k/g.kif"]],
    [
      "each new revision is written once",
      [{ changed: true, revision: 2 }, { changed: true, revision: 2 }, { changed: true, revision: 3 }],
      ["/k/g.kif", null, "/k/g.kif"],
    ],
    ["nothing without a file", [{ changed: true, currentPath: null, revision: 2 }], [null]],
    ["nothing while switched off", [{ changed: true, enabled: false, revision: 2 }], [null]],
    [
      "switching it on writes a changed record",
      [{ changed: true, enabled: false, revision: 2 }, { changed: true, enabled: true, revision: 2 }],
      [null, "/k/g.kif"],
    ],
    [
      "a file given later makes later changes save",
      [{ changed: true, currentPath: null, revision: 2 }, { changed: false, revision: 2 }, { changed: true, revision: 3 }],
      [null, null, "/k/g.kif"],
    ],
    [
      "a game defers, its end writes once",
      [
        { sessionType: "Game", changed: true, revision: 2 },
        { sessionType: "Game", changed: true, revision: 5 },
        { sessionType: "KifuEdit", changed: true, revision: 5 },
        { sessionType: "KifuEdit", changed: true, revision: 5 },
      ],
      [null, null, "/k/g.kif", null],
    ],
    [
      "an analysis defers",
      [{ sessionType: "Analysis", changed: true, revision: 2 }, { changed: true, revision: 2 }],
      [null, "/k/g.kif"],
    ],
    [
      "a running review defers",
      [{ reviewActive: true, changed: true, revision: 2 }, { reviewActive: true, changed: true, revision: 3 }, { changed: true, revision: 3 }],
      [null, null, "/k/g.kif"],
    ],
    [
      "start-position edit neither writes nor forgets",
      [
        { sessionType: "Game", changed: true, revision: 2 },
        { sessionType: "StartPositionEdit", changed: true, revision: 2 },
        { changed: true, revision: 2 },
      ],
      [null, null, "/k/g.kif"],
    ],
    [
      "the end of a review writes even when the revision was written before it",
      [{ changed: true, revision: 2 }, { reviewActive: true, changed: true, revision: 2 }, { changed: true, revision: 2 }],
      ["/k/g.kif", null, "/k/g.kif"],
    ],
    [
      "a deferred unchanged record is not written",
      [{ sessionType: "Game" }, {}],
      [null, null],
    ],
  ])("%s", (_, steps, written) => expect(run(steps)).toEqual(written));

  it("remembers the revision it wrote", () => {
    const first = autoSaveStep(initialAutoSaveMemory, { ...editing, changed: true, revision: 7 });
    expect(first.memory.savedRevision).toBe(7);
    expect(first.memory.lastChanged).toBe(true);
  });
});
