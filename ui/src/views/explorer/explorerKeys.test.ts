import { describe, expect, it } from "vitest";
import { deleteQuestion, explorerKeyAction } from "./explorerKeys";

const rows = ["/w/a", "/w/a/x.kif", "/w/b.kif", "/w/c.kif"];

describe("the explorer's keys", () => {
  it.each<[string, string[], ReturnType<typeof explorerKeyAction>]>([
    ["ArrowDown", ["/w/a"], { kind: "select", path: "/w/a/x.kif" }],
    ["ArrowDown", ["/w/c.kif"], { kind: "select", path: "/w/c.kif" }],
    ["ArrowDown", [], { kind: "select", path: "/w/a" }],
    ["ArrowUp", ["/w/b.kif"], { kind: "select", path: "/w/a/x.kif" }],
    ["ArrowUp", ["/w/a"], { kind: "select", path: "/w/a" }],
    ["ArrowUp", [], { kind: "select", path: "/w/c.kif" }],
    // The last item chosen leads; a selection hidden in a closed folder starts afresh.
    ["ArrowDown", ["/w/c.kif", "/w/a"], { kind: "select", path: "/w/a/x.kif" }],
    ["ArrowDown", ["/w/gone.kif"], { kind: "select", path: "/w/a" }],
    ["Home", ["/w/b.kif"], { kind: "select", path: "/w/a" }],
    ["End", ["/w/b.kif"], { kind: "select", path: "/w/c.kif" }],
    ["Enter", ["/w/b.kif"], { kind: "open", path: "/w/b.kif" }],
    ["Enter", [], null],
    ["F2", ["/w/a", "/w/b.kif"], { kind: "rename", path: "/w/b.kif" }],
    ["F2", [], null],
    ["Delete", ["/w/a", "/w/b.kif", "/w/gone.kif"], { kind: "delete", paths: ["/w/a", "/w/b.kif"] }],
    ["Delete", [], null],
    ["x", ["/w/a"], null],
  ])("%s with %j", (key, selection, action) => {
    expect(explorerKeyAction(key, rows, selection)).toEqual(action);
  });

  it("does nothing in an empty folder", () => {
    expect(explorerKeyAction("ArrowDown", [], [])).toBeNull();
  });

  it("names one item, counts several", () => {
    expect(deleteQuestion(1, "a.kif")).toBe("「a.kif」を削除しますか？この操作は取り消せません。");
    expect(deleteQuestion(2, "a.kif")).toBe("2個のアイテムを削除しますか？この操作は取り消せません。");
  });
});
