import { describe, expect, it, vi } from "vitest";
import type { ActiveSessionSnapshot, CommandResult, SessionSnapshot } from "../generated/commands";
import type { FileDialogs } from "../shell/fileDialogs";
import { kifuEdit, session } from "../store/testSnapshots";
import { createFileActions } from "./fileActions";

const changedEdit = () =>
  ({ KifuEdit: { workspace: { changed: true }, review: null } }) as unknown as ActiveSessionSnapshot;
const startPositionEdit = () =>
  ({ StartPositionEdit: { workspace: { changed: true }, validation_errors: [] } }) as unknown as ActiveSessionSnapshot;

interface Setup {
  active?: ActiveSessionSnapshot;
  snapshotFails?: boolean;
  storeChanged?: boolean;
  current?: string | null;
  saveAnswer?: CommandResult<null, unknown>;
  chosen?: string | null;
  exists?: boolean;
  commentPending?: boolean;
}

function setUp(o: Setup = {}) {
  const calls: string[] = [];
  const commands = {
    saveKifuFile: vi.fn(async (path: string): Promise<CommandResult<null, unknown>> => {
      calls.push(`save ${path}`);
      return o.saveAnswer ?? { status: "ok", data: null };
    }),
    kifuFileExists: vi.fn(async (): Promise<CommandResult<boolean, unknown>> => ({ status: "ok", data: o.exists ?? false })),
    getSessionSnapshot: vi.fn(async (): Promise<CommandResult<SessionSnapshot, unknown>> =>
      o.snapshotFails ? { status: "error", error: "gone" } : { status: "ok", data: session(o.active ?? kifuEdit()) }),
  };
  const dialogs: FileDialogs = {
    open: vi.fn(async () => null),
    save: vi.fn(async () => (o.chosen === undefined ? "/k/game" : o.chosen)),
    ask: vi.fn(async () => false),
    saveConfirmsOverwrite: true,
  };
  const toasts = { file: { saveFailedWith: vi.fn(), kifuSaved: vi.fn() } };
  const setAutoSaveFailed = vi.fn();
  const actions = createFileActions({
    commands,
    dialogs,
    flushPendingComments: vi.fn(async () => void calls.push("flush")),
    currentPath: () => (o.current === undefined ? null : o.current),
    storeChanged: () => o.storeChanged ?? false,
    setAutoSaveFailed,
    commentPending: () => o.commentPending ?? false,
    destroyWindow: vi.fn(async () => void calls.push("destroy")),
    toasts: toasts as never,
    log: { trace: vi.fn(), debug: vi.fn(), info: vi.fn(), warn: vi.fn(), error: vi.fn() },
  });
  return { actions, calls, commands, dialogs, toasts, setAutoSaveFailed };
}

describe("saving", () => {
  it("save-as writes the name with .kif and clears the automatic-save failure", async () => {
    const { actions, calls, toasts, setAutoSaveFailed } = setUp();
    await actions.handleSaveAs();
    expect(calls).toEqual(["flush", "save /k/game.kif"]);
    expect(setAutoSaveFailed).toHaveBeenCalledWith(false);
    expect(toasts.file.kifuSaved).toHaveBeenCalledOnce();
  });

  it("save-as asks before overwriting and a 'no' writes nothing", async () => {
    const { actions, calls, dialogs } = setUp({ exists: true });
    await actions.handleSaveAs();
    expect(dialogs.ask).toHaveBeenCalledWith("game.kif は既に存在します。\n上書きしますか?", {
      title: "名前を付けて保存",
      kind: "warning",
    });
    expect(calls).toEqual(["flush"]);
  });

  it.each<[string, string | null, string | undefined]>([
    ["a record with a file starts in its folder with its name", "/k/棋譜/a.kif", "/k/棋譜/a.kif"],
    ["a record without one starts with nothing", null, undefined],
  ])("save-as: %s", async (_, current, defaultPath) => {
    const { actions, dialogs } = setUp({ current });
    await actions.handleSaveAs();
    expect(dialogs.save).toHaveBeenCalledWith({ filters: [{ name: "KIF棋譜", extensions: ["kif"] }], defaultPath });
  });

  it("save writes the current file without a dialog", async () => {
    const { actions, calls, dialogs } = setUp({ current: "/k/a.kif" });
    await actions.handleSave();
    expect(calls).toEqual(["flush", "save /k/a.kif"]);
    expect(dialogs.save).not.toHaveBeenCalled();
  });

  it("a refused save shows the backend's reason and leaves the failure mark", async () => {
    const { actions, toasts, setAutoSaveFailed } = setUp({
      current: "/k/a.kif",
      saveAnswer: { status: "error", error: { Io: "disk full" } },
    });
    await actions.handleSave();
    expect(toasts.file.saveFailedWith).toHaveBeenCalledWith("disk full");
    expect(toasts.file.kifuSaved).not.toHaveBeenCalled();
    expect(setAutoSaveFailed).not.toHaveBeenCalled();
  });

  it("a save during a start-position edit asks first and saves on confirmation", async () => {
    const { actions, calls } = setUp({ current: "/k/a.kif", active: startPositionEdit() });
    await actions.handleSave();
    expect(calls).toEqual([]);
    expect(actions.state.getState().discardEdit).not.toBeNull();
    await actions.confirmDiscardEdit();
    expect(calls).toEqual(["flush", "save /k/a.kif"]);
  });
});

describe("guardedExecute", () => {
  it.each<[string, Setup, boolean]>([
    ["an unchanged record runs at once", {}, false],
    ["a changed record asks", { active: changedEdit() }, true],
    ["the store decides when the snapshot cannot be read", { snapshotFails: true, storeChanged: true }, true],
  ])("%s", async (_, setup, asks) => {
    const { actions } = setUp(setup);
    const action = vi.fn();
    await actions.guardedExecute(action, "新規作成する");
    expect(action).toHaveBeenCalledTimes(asks ? 0 : 1);
    expect(actions.state.getState().unsaved?.description).toBe(asks ? "新規作成する" : undefined);
  });

  it.each<[string, "cancelUnsaved" | "discardAndRun" | "saveAndRun", Setup, string[], boolean]>([
    ["cancel forgets the action", "cancelUnsaved", {}, [], false],
    ["don't save runs it", "discardAndRun", {}, ["action"], false],
    ["save writes, then runs it", "saveAndRun", { current: "/k/a.kif" }, ["save /k/a.kif", "action"], false],
    ["save without a file asks for a path", "saveAndRun", { current: null }, ["save /k/game.kif", "action"], false],
    ["a cancelled path keeps the question", "saveAndRun", { current: null, chosen: null }, [], true],
    [
      "a failed save keeps the question",
      "saveAndRun",
      { current: "/k/a.kif", saveAnswer: { status: "error", error: "x" } },
      ["save /k/a.kif"],
      true,
    ],
  ])("%s", async (_, answer, setup, expected, stillOpen) => {
    const { actions, calls, toasts } = setUp({ active: changedEdit(), ...setup });
    await actions.guardedExecute(() => void calls.push("action"));
    await actions[answer]();
    expect(calls).toEqual(expected);
    expect(actions.state.getState().unsaved !== null).toBe(stillOpen);
    expect(toasts.file.kifuSaved).not.toHaveBeenCalled();
  });
});

describe("the close request", () => {
  it.each<[string, Setup, string[], boolean]>([
    ["an unchanged record closes", {}, ["flush", "destroy"], false],
    ["a changed record asks", { active: changedEdit() }, ["flush"], true],
    ["a comment that is still pending after the flush asks", { commentPending: true }, ["flush"], true],
  ])("%s", async (_, setup, expected, asks) => {
    const { actions, calls } = setUp(setup);
    await actions.handleCloseRequest();
    expect(calls).toEqual(expected);
    expect(actions.state.getState().unsaved?.description).toBe(asks ? "ウィンドウを閉じる" : undefined);
  });

  it("saving from the question closes the window after the write", async () => {
    const { actions, calls } = setUp({ active: changedEdit(), current: "/k/a.kif" });
    await actions.handleCloseRequest();
    await actions.saveAndRun();
    expect(calls).toEqual(["flush", "save /k/a.kif", "destroy"]);
  });
});
