// @vitest-environment happy-dom
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { appStore } from "../../store/appStore";
import { modalStore } from "../../store/modalStore";
import { updaterStore, type UpdaterPhase } from "../../store/updaterStore";
import { mount } from "../kifu/domTestKit";

const calls = vi.hoisted(() => ({ names: [] as string[] }));
vi.mock("../../bridge", () => ({
  // The download never ends here: the dialog's state while it runs is what is looked at.
  invoke: (cmd: string) => {
    calls.names.push(cmd);
    return new Promise(() => undefined);
  },
  listen: () => () => undefined,
}));
const { UpdateDialog } = await import("./UpdateDialog");
const { UpdateIndicator } = await import("./UpdateIndicator");

const info = { version: "1.1.0", currentVersion: "1.0.0", notes: "<b>太字</b>ではない\n二行目" };

function withRecord(changed: boolean) {
  act(() =>
    appStore.setState({
      snapshot: { session: { active: { KifuEdit: { workspace: { changed }, review: null } } } },
    } as never),
  );
}
function showUpdate(phase: UpdaterPhase = "available", dialogOpen = true) {
  act(() => updaterStore.setState({ phase, info, dialogOpen, progress: null }));
}

let view: ReturnType<typeof mount>;
beforeEach(() => {
  calls.names = [];
  withRecord(false);
  view = mount(
    <>
      <UpdateIndicator />
      <UpdateDialog />
    </>,
  );
});
afterEach(() => {
  view.unmount();
  act(() => updaterStore.getState().reset());
});

const dialog = () => document.querySelector<HTMLElement>("[data-testid=update-dialog]");
const button = (text: string) => [...document.querySelectorAll("button")].find((b) => b.textContent === text);
const click = (element: Element | undefined) => act(() => (element as HTMLElement).click());
const escape = () => act(() => void window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" })));

describe("UpdateDialog", () => {
  it("shows the versions and the notes as text, and counts as a modal", () => {
    showUpdate();
    expect(dialog()?.textContent).toContain("新しいバージョン 1.1.0 が利用できます（現在: 1.0.0）");
    const notes = document.querySelector("[data-testid=update-notes]")!;
    expect(notes.textContent).toBe(info.notes);
    expect(notes.querySelector("b")).toBeNull();
    expect(modalStore.getState().modalCount).toBe(1);
  });

  it("without unsaved changes the first press downloads", () => {
    showUpdate();
    click(button("今すぐ更新"));
    expect(calls.names).toEqual(["plugin:updater|download_and_install"]);
    expect(updaterStore.getState().phase).toBe("downloading");
  });

  it("with unsaved changes the first press only arms, the second downloads, and closing disarms", () => {
    withRecord(true);
    showUpdate();
    expect(dialog()?.textContent).toContain("未保存の変更があります。更新するとアプリが再起動し、変更は失われます。");
    click(button("今すぐ更新"));
    expect(calls.names).toEqual([]);
    expect(dialog()?.textContent).toContain("もう一度「破棄して更新」を押すと続行します。");
    click(button("後で"));
    expect(dialog()).toBeNull();
    click(button("更新"));
    expect(button("今すぐ更新")).toBeDefined();
    click(button("今すぐ更新"));
    click(button("破棄して更新"));
    expect(calls.names).toEqual(["plugin:updater|download_and_install"]);
  });

  it.each<[UpdaterPhase, boolean]>([
    ["available", true],
    ["downloading", false],
    ["installing", false],
  ])("Escape while %s closes it: %s", (phase, closes) => {
    showUpdate(phase);
    escape();
    expect(dialog() === null).toBe(closes);
    if (!closes) expect(button("後で")?.disabled).toBe(true);
  });

  it("shows the download without a percentage as an empty bar", () => {
    showUpdate("downloading");
    expect(dialog()?.textContent).toContain("ダウンロード中...");
    expect(dialog()?.textContent).not.toContain("%");
    expect(document.querySelector<HTMLElement>(".update-progress-fill")?.style.width).toBe("0%");
    act(() => updaterStore.getState().setProgress(64));
    expect(dialog()?.textContent).toContain("ダウンロード中... 64%");
  });
});

describe("UpdateIndicator", () => {
  it("is absent until an update is found, then opens the dialog, also over another dialog", () => {
    expect(document.querySelector("[data-testid=update-indicator]")).toBeNull();
    act(() => modalStore.getState().enterModal("another dialog"));
    showUpdate("available", false);
    const indicator = document.querySelector<HTMLButtonElement>("[data-testid=update-indicator]")!;
    expect(indicator.title).toBe("新しいバージョン 1.1.0 に更新できます");
    expect(indicator.disabled).toBe(false);
    click(indicator);
    expect(dialog()).not.toBeNull();
    act(() => modalStore.getState().leaveModal("another dialog"));
  });
});
