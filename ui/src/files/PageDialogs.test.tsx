// @vitest-environment happy-dom
import { act } from "react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeBackend, mount, settle, type } from "../views/kifu/domTestKit";

const backend = vi.hoisted(() => ({ current: null as ReturnType<typeof import("../views/kifu/domTestKit").fakeBackend> | null }));
vi.mock("../bridge", () => ({
  invoke: (cmd: string, args: Record<string, unknown>) => backend.current!.invoke(cmd, args),
  listen: () => () => undefined,
}));
const { PageDialogs } = await import("./FileDialogs");
const { createPageDialogs } = await import("../shell/fileDialogs");
const { pageDialogStore } = await import("../store/pageDialogStore");
const { modalStore } = await import("../store/modalStore");
const { LaterPathDialog } = await import("../views/laterViews");

const kif = [{ name: "KIF棋譜", extensions: ["kif"] }];
const dialogs = createPageDialogs({ startFolder: () => "/work/records" });

function listing(folder: string) {
  return { path: folder, kind: "folder", folder, parent: "/", home: "/home/u", entries: [{ name: "game.kif", folder: false }], truncated: false };
}

let view: ReturnType<typeof mount> | null = null;
// The file browser's code is fetched when it is first wanted; loaded here first, as the page loads
// it once idle, a dialog asked for is on screen when the asking has settled.
beforeAll(async () => {
  await LaterPathDialog.preload();
});
beforeEach(() => {
  backend.current = fakeBackend();
  backend.current.answers.set("browser_list_folder", (args) => ({ ok: true, value: listing(String(args.path)) }));
});
afterEach(() => {
  act(() => pageDialogStore.getState().answerPath(null));
  view?.unmount();
  view = null;
});

describe("the page's Save As", () => {
  it.each([
    ["a record with a file: its folder and its name", "/a/b/棋譜.kif", "/a/b", "棋譜.kif"],
    ["a record at the root", "/top.kif", "/", "top.kif"],
    ["a record without a file: the working folder, no name", undefined, "/work/records", undefined],
  ])("%s", (_, defaultPath, startFolder, initialName) => {
    void dialogs.save({ filters: kif, defaultPath });
    const pending = pageDialogStore.getState().pending;
    expect(pending?.kind).toBe("path");
    if (pending?.kind !== "path") return;
    expect(pending.request.mode).toBe("save");
    expect(pending.request.startFolder).toBe(startFolder);
    expect(pending.request.initialName).toBe(initialName);
  });
});

describe("the file browser's dialog", () => {
  it("is one layer of the modal frame, starts at the record's folder and name, and Escape cancels", async () => {
    view = mount(<PageDialogs />);
    let answer: string | null | undefined;
    await act(async () => {
      void dialogs.save({ filters: kif, defaultPath: "/a/b/棋譜.kif" }).then((path) => (answer = path));
    });
    await settle();
    const box = document.querySelector<HTMLElement>("[data-testid=page-path-dialog]")!;
    expect(box.closest(".modal-layer")).not.toBeNull();
    expect(box.getAttribute("aria-modal")).toBe("true");
    expect(box.querySelector("h2")?.textContent).toBe("名前を付けて保存");
    expect(modalStore.getState().layers).toHaveLength(1);
    expect(backend.current!.named("browser_list_folder")[0]).toMatchObject({ path: "/a/b" });
    const name = box.querySelector<HTMLInputElement>("[data-testid=file-browser-name]")!;
    expect(name.value).toBe("棋譜.kif");
    expect(document.activeElement).toBe(name);

    await act(async () => void name.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true, cancelable: true })));
    await settle();
    expect(answer).toBeNull();
    expect(document.querySelector("[data-testid=page-path-dialog]")).toBeNull();
    expect(modalStore.getState().layers).toHaveLength(0);
  });

  it("answers a path typed and confirmed before the first listing has come", async () => {
    let release = () => undefined as void;
    const first = new Promise<void>((done) => (release = done));
    backend.current!.answers.set("browser_list_folder", async (args) => {
      const path = String(args.path);
      if (path === "/usr/games/gpsusi") return { ok: true, value: { ...listing("/usr/games"), path, kind: "file" } };
      await first;
      return { ok: true, value: listing(path) };
    });
    view = mount(<PageDialogs />);
    let answer: string | null | undefined;
    await act(async () => void dialogs.open({ filters: [] }).then((path) => (answer = path)));
    const box = document.querySelector<HTMLElement>("[data-testid=page-path-dialog]")!;
    const name = box.querySelector<HTMLInputElement>("[data-testid=file-browser-name]")!;
    await act(async () => {
      const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
      setValue.call(name, "/usr/games/gpsusi");
      name.dispatchEvent(new Event("input", { bubbles: true }));
    });
    await act(async () => void name.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true })));
    expect(answer).toBeUndefined();
    await act(async () => release());
    await settle();
    expect(answer).toBe("/usr/games/gpsusi");
  });

  // The start folder's listing held back until the step named, then answered: a slow backend must
  // not put it over the folder the user typed and entered meanwhile.
  it.each([
    ["after the folder is typed", "typed"],
    ["after the typed folder's listing", "entered"],
  ])("shows the folder typed and entered when the start listing comes %s", async (_, late) => {
    let release = () => undefined as void;
    const held = new Promise<void>((done) => (release = done));
    backend.current!.answers.set("browser_list_folder", async (args) => {
      const path = String(args.path);
      if (path === "/work/records") await held;
      return { ok: true, value: listing(path) };
    });
    view = mount(<PageDialogs />);
    let answer: string | null | undefined;
    await act(async () => void dialogs.open({ directory: true, multiple: false }).then((path) => (answer = path)));
    const box = document.querySelector<HTMLElement>("[data-testid=page-path-dialog]")!;
    const location = box.querySelector<HTMLInputElement>("[data-testid=file-browser-location]")!;
    type(location, "/work/other");
    if (late === "typed") await act(async () => release());
    await settle();
    expect(location.value).toBe("/work/other");
    await act(async () => void location.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true })));
    await settle();
    if (late === "entered") await act(async () => release());
    await settle();
    const browser = box.querySelector<HTMLElement>("[data-testid=file-browser]")!;
    expect(browser.getAttribute("data-folder")).toBe("/work/other");
    expect(location.value).toBe("/work/other");
    const choose = [...box.querySelectorAll<HTMLButtonElement>("button")].find((b) => b.textContent === "このフォルダを選択")!;
    expect(choose.disabled).toBe(false);
    await act(async () => choose.click());
    await settle();
    expect(answer).toBe("/work/other");
  });

  it("keeps Tab inside it", async () => {
    view = mount(
      <>
        <button type="button">外</button>
        <PageDialogs />
      </>,
    );
    await act(async () => void dialogs.open({ filters: kif }));
    await settle();
    const box = document.querySelector<HTMLElement>("[data-testid=page-path-dialog]")!;
    const controls = [...box.querySelectorAll<HTMLElement>("button:not([disabled]), input")];
    const last = controls[controls.length - 1]!;
    last.focus();
    await act(async () => void last.dispatchEvent(new KeyboardEvent("keydown", { key: "Tab", bubbles: true, cancelable: true })));
    expect(box.contains(document.activeElement)).toBe(true);
    expect(document.activeElement).toBe(controls[0]);
  });
});
