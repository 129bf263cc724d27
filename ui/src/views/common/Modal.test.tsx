// @vitest-environment happy-dom
import { act, useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { modalStore } from "../../store/modalStore";
import { mount } from "../kifu/domTestKit";
import { ConfirmDialog, Dialog, DialogButton } from "./Dialog";
import { Modal } from "./Modal";

const press = (target: EventTarget, key: string, init: KeyboardEventInit = {}) =>
  act(() => void target.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...init })));
const byTestId = (id: string) => document.querySelector<HTMLElement>(`[data-testid=${id}]`);
const layerOf = (id: string) => byTestId(id)!.closest<HTMLElement>(".modal-layer")!;
const button = (text: string) => [...document.querySelectorAll("button")].find((b) => b.textContent === text)!;

let view: ReturnType<typeof mount> | null = null;
afterEach(() => {
  view?.unmount();
  view = null;
});

// A page with an opener button, a dialog it opens, and a question the dialog opens over itself.
function Page({ onOuterKey = () => undefined }: { onOuterKey?: (key: string) => void }) {
  const [open, setOpen] = useState(false);
  const [asking, setAsking] = useState(false);
  return (
    <div onKeyDown={(event) => onOuterKey(event.key)}>
      <button type="button" onClick={() => setOpen(true)}>
        開く
      </button>
      {open && (
        <Modal onEscape={() => setOpen(false)} className="dialog-content" testId="outer">
          <input aria-label="名前" />
          <button type="button" onClick={() => setAsking(true)}>
            質問
          </button>
          <button type="button" onClick={() => setOpen(false)}>
            閉じる
          </button>
          <Dialog
            open={asking}
            title="質問"
            onClose={() => setAsking(false)}
            testId="inner"
            footer={
              <>
                <DialogButton onClick={() => setAsking(false)}>いいえ</DialogButton>
                <DialogButton onClick={() => setAsking(false)} autoFocus>
                  戻る
                </DialogButton>
              </>
            }
          />
        </Modal>
      )}
    </div>
  );
}

describe("the modal frame", () => {
  it("draws on the page itself in one layer, counts itself, and the later dialog stands in front", () => {
    view = mount(<Page />);
    act(() => button("開く").click());
    const outer = byTestId("outer")!;
    expect(view.host.contains(outer)).toBe(false);
    expect(outer.getAttribute("aria-modal")).toBe("true");
    expect(modalStore.getState().modalCount).toBe(1);
    act(() => button("質問").click());
    expect(modalStore.getState().modalCount).toBe(2);
    expect(Number(layerOf("inner").style.zIndex)).toBeGreaterThan(Number(layerOf("outer").style.zIndex));
    // Escape answers the question in front only, then the dialog.
    press(document.activeElement!, "Escape");
    expect(byTestId("inner")).toBeNull();
    expect(byTestId("outer")).not.toBeNull();
    press(window, "Escape");
    expect(byTestId("outer")).toBeNull();
    expect(modalStore.getState().modalCount).toBe(0);
  });

  it("keeps the focus inside: the first control, Tab and Shift+Tab wrap, focus elsewhere comes back, and it returns on close", () => {
    view = mount(<Page />);
    const opener = button("開く");
    opener.focus();
    act(() => opener.click());
    const field = document.querySelector<HTMLInputElement>("[aria-label=名前]")!;
    expect(document.activeElement).toBe(field);
    const last = button("閉じる");
    last.focus();
    press(last, "Tab");
    expect(document.activeElement).toBe(field);
    press(field, "Tab", { shiftKey: true });
    expect(document.activeElement).toBe(last);
    act(() => opener.focus());
    expect(byTestId("outer")!.contains(document.activeElement)).toBe(true);
    act(() => last.click());
    expect(document.activeElement).toBe(opener);
  });

  it("leaves Escape alone while an input method composes and when a field took it for itself", () => {
    view = mount(<Page />);
    act(() => button("開く").click());
    const field = document.querySelector<HTMLInputElement>("[aria-label=名前]")!;
    press(field, "Escape", { isComposing: true });
    expect(byTestId("outer")).not.toBeNull();
    field.addEventListener("keydown", (event) => event.key === "Escape" && event.stopPropagation(), { once: true });
    press(field, "Escape");
    expect(byTestId("outer")).not.toBeNull();
    press(field, "Escape");
    expect(byTestId("outer")).toBeNull();
  });

  it("keeps the keys pressed inside from the views around it", () => {
    const outerKeys = vi.fn();
    view = mount(<Page onOuterKey={outerKeys} />);
    act(() => button("開く").click());
    press(document.activeElement!, "ArrowDown");
    press(document.activeElement!, "End");
    expect(outerKeys).not.toHaveBeenCalled();
  });
});

describe("ConfirmDialog", () => {
  it("opened inside another dialog, its first focus is its own", () => {
    view = mount(<Page />);
    act(() => button("開く").click());
    act(() => button("質問").click());
    expect(document.activeElement?.textContent).toBe("戻る");
  });


  it.each([
    { destructive: true, focused: "キャンセル" },
    { destructive: false, focused: "続ける" },
  ])("destructive $destructive starts on $focused", ({ destructive, focused }) => {
    view = mount(
      <ConfirmDialog open title="確認" description="" confirmLabel="続ける" destructive={destructive} onConfirm={() => undefined} onCancel={() => undefined} />,
    );
    expect(document.activeElement?.textContent).toBe(focused);
  });
});
