import { act, type ReactNode } from "react";
import { createRoot, type Root } from "react-dom/client";
import type { AppSnapshot, MoveListSnapshot, MoveTreeSnapshot, NodeAnalysis, SessionType } from "../../generated/commands";
import { appStore } from "../../store/appStore";
import { appSnapshot } from "../../store/testSnapshots";

// What the kifu views' component tests share: a page (happy-dom) root to draw into, a store filled
// with a small record, and a fake backend behind the bridge that records every call.

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

export type Call = { cmd: string; args: Record<string, unknown> };
type Answer = { ok: boolean; value?: unknown } | Promise<{ ok: boolean; value?: unknown }>;

export function fakeBackend() {
  const calls: Call[] = [];
  const answers = new Map<string, (args: Record<string, unknown>) => Answer>();
  return {
    calls,
    answers,
    named: (cmd: string) => calls.filter((c) => c.cmd === cmd).map((c) => c.args),
    async invoke(cmd: string, args: Record<string, unknown>): Promise<unknown> {
      calls.push({ cmd, args });
      const answer = await (answers.get(cmd)?.(args) ?? { ok: true, value: null });
      if (!answer.ok) throw answer.value;
      return answer.value;
    },
  };
}

export function mount(element: ReactNode) {
  const host = document.createElement("div");
  document.body.appendChild(host);
  let root: Root;
  act(() => {
    root = createRoot(host);
    root.render(element);
  });
  return {
    host,
    rerender: (next: ReactNode) => act(() => root.render(next)),
    unmount() {
      act(() => root.unmount());
      host.remove();
    },
  };
}

export async function settle() {
  await act(async () => {
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
}

export function fire(element: Element | null | undefined, type: string, init: MouseEventInit = {}) {
  if (!element) throw new Error(`nothing to receive ${type}`);
  act(() => {
    element.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, button: type === "contextmenu" ? 2 : 0, ...init }));
  });
}

// Typing into a controlled field: the native setter, then the input event React listens for.
export function type(field: HTMLTextAreaElement | HTMLInputElement, value: string) {
  act(() => {
    const proto = field instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
    Object.getOwnPropertyDescriptor(proto, "value")!.set!.call(field, value);
    field.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

export function focusOut(field: HTMLElement) {
  act(() => {
    field.dispatchEvent(new FocusEvent("focusout", { bubbles: true }));
  });
}

export interface RecordSetup {
  tree: MoveTreeSnapshot;
  list: MoveListSnapshot;
  session?: SessionType;
  analyses?: Record<string, NodeAnalysis>;
  currentComment?: string | null;
  kifu?: Record<string, unknown>;
  layout?: Record<string, unknown>;
}

export function snapshotWith(setup: RecordSetup): AppSnapshot {
  const base = appSnapshot();
  const workspace = {
    kifu: {
      node_analyses: setup.analyses ?? {},
      game_info: { black_player: null, white_player: null, handicap: null, others: {} },
      king_display: { black_is_gyoku: true, white_is_gyoku: false },
      ...setup.kifu,
    },
    move_tree: setup.tree,
    move_list: setup.list,
    current_comment: setup.currentComment ?? null,
    changed: false,
  };
  const session = setup.session ?? "KifuEdit";
  const active =
    session === "KifuEdit"
      ? { KifuEdit: { workspace, review: null } }
      : session === "StartPositionEdit"
        ? { StartPositionEdit: { workspace, validation_errors: [] } }
        : { [session]: { workspace } };
  return {
    ...base,
    session: { ...base.session, active },
    layout_prefs: { ...(setup.layout ?? {}) },
  } as unknown as AppSnapshot;
}

export function loadRecord(setup: RecordSetup) {
  act(() => appStore.getState().initialize(snapshotWith(setup)));
}
