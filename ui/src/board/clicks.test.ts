import { describe, expect, it } from "vitest";
import { createBoardClicks, type BoardCommands } from "./clicks";

function harness(answer: "ok" | "error" | "throw" = "ok") {
  const calls: string[] = [];
  const logs: string[] = [];
  const reply = (name: string) => async () => {
    calls.push(name);
    if (answer === "throw") throw new Error("gone");
    return answer === "ok" ? { status: "ok" as const, data: null } : { status: "error" as const, error: { Board: "no" } };
  };
  const commands: BoardCommands = {
    clickSquare: (square) => reply(`click_square ${JSON.stringify(square)}`)(),
    clickOutside: () => reply("click_outside")(),
    clickPromotionDialog: (promote) => reply(`click_promotion_dialog ${promote}`)(),
    rotatePiece: (square) => reply(`rotate_piece ${square.inner}`)(),
  };
  const clicks = createBoardClicks({
    commands,
    logError: (m) => logs.push(m),
    markBoardMove: () => calls.push("mark"),
  });
  return { clicks, calls, logs };
}

const edit = { sessionType: "StartPositionEdit" as const, flipped: false, hasSelection: true };

describe("board clicks", () => {
  it("marks the move and sends the square as it is", async () => {
    const { clicks, calls } = harness();
    await clicks.square({ Square: { inner: 60 } });
    expect(calls).toEqual(["mark", 'click_square {"Square":{"inner":60}}']);
  });

  it.each([
    ["near", false, "Black"],
    ["far", false, "White"],
    ["near", true, "White"],
  ] as const)("a %s stand's body (flipped %s) in start-position edit sends %s's hand", async (side, flipped, color) => {
    const { clicks, calls } = harness();
    await clicks.stand(side, { ...edit, flipped });
    expect(calls).toEqual([`click_square {"Hand":["${color}","Pawn"]}`]);
  });

  it.each([
    ["without a selection", { ...edit, hasSelection: false }],
    ["outside start-position edit", { ...edit, sessionType: "KifuEdit" as const }],
  ])("a stand's body %s is a click outside", async (_name, context) => {
    const { clicks, calls } = harness();
    await clicks.stand("near", context);
    expect(calls).toEqual(["click_outside"]);
  });

  it("sends the box body with a selection, a click outside without", async () => {
    const { clicks, calls } = harness();
    await clicks.box(edit);
    await clicks.box({ ...edit, hasSelection: false });
    expect(calls).toEqual(['click_square {"Box":"Pawn"}', "click_outside"]);
  });

  it("turns a board piece after dropping the selection, only in start-position edit", async () => {
    const { clicks, calls } = harness();
    await clicks.rotate({ Square: { inner: 40 } }, edit);
    await clicks.rotate({ Hand: ["Black", "Pawn"] }, edit);
    await clicks.rotate({ Square: { inner: 40 } }, { ...edit, sessionType: "KifuEdit" });
    expect(calls).toEqual(["click_outside", "rotate_piece 40"]);
  });

  it("marks a promotion choice as a move; a click outside is not", async () => {
    const { clicks, calls } = harness();
    await clicks.promotion(true);
    await clicks.outside();
    expect(calls).toEqual(["mark", "click_promotion_dialog true", "click_outside"]);
  });

  it.each([
    ["error", "square", 'Click failed: {"Board":"no"}'],
    ["throw", "square", "Click failed: Error: gone"],
    ["error", "promote", 'Promotion failed: {"Board":"no"}'],
    ["throw", "unpromote", "Unpromote failed: Error: gone"],
    ["error", "outside", 'Click outside failed: {"Board":"no"}'],
    ["error", "hand", 'Move to hand failed: {"Board":"no"}'],
    ["error", "rotate", 'Rotate piece failed: {"Board":"no"}'],
  ] as const)("logs a failed %s answer of %s", async (answer, what, message) => {
    const { clicks, logs } = harness(answer);
    if (what === "square") await clicks.square({ Square: { inner: 1 } });
    if (what === "promote") await clicks.promotion(true);
    if (what === "unpromote") await clicks.promotion(false);
    if (what === "outside") await clicks.outside();
    if (what === "hand") await clicks.stand("near", edit);
    if (what === "rotate") await clicks.rotate({ Square: { inner: 1 } }, edit);
    expect(logs).toEqual([message]);
  });
});
