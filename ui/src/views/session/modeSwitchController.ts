import { createStore } from "zustand/vanilla";
import type { ActiveSessionSnapshot } from "../../generated/commands";
import { decideModeSwitch, type ExitAction } from "./modeSwitch";

// The mode-switch request of one view: the question it has pending and the steps that follow an
// answer. Commands are passed in, so the flow is tested without a backend.

export type Proceed = () => void | Promise<void>;

export type PendingQuestion =
  | { type: "standard"; title: string; description: string; confirmLabel: string; exit: ExitAction; onProceed: Proceed }
  | { type: "startPositionEdit"; onProceed: Proceed };

export interface ModeSwitchCommands {
  abortGame(): Promise<unknown>;
  startKifuEdit(): Promise<unknown>;
  stopReview(): Promise<unknown>;
  // True when the edit was finished; a refusal keeps the question open.
  finishStartPositionEdit(): Promise<boolean>;
  cancelStartPositionEdit(): Promise<unknown>;
}

export function createModeSwitchController(
  readActive: () => ActiveSessionSnapshot | null | undefined,
  commands: ModeSwitchCommands,
) {
  const state = createStore<{ pending: PendingQuestion | null }>()(() => ({ pending: null }));
  const settle = async (step: () => Promise<unknown>) => {
    try {
      await step();
    } catch {
      // The exit's outcome is not checked: the next snapshot shows the real state.
    }
  };
  const exits: Record<ExitAction, () => Promise<unknown>> = {
    abort_game: () => commands.abortGame(),
    leave_analysis: () => commands.startKifuEdit(),
    stop_review: () => commands.stopReview(),
  };

  return {
    state,
    async requestModeSwitch(onProceed: Proceed): Promise<void> {
      const decision = decideModeSwitch(readActive());
      switch (decision.kind) {
        case "nothing":
          return;
        case "proceed":
          await onProceed();
          return;
        case "leave-then-proceed":
          await settle(() => commands.startKifuEdit());
          await onProceed();
          return;
        case "ask-start-position-edit":
          state.setState({ pending: { type: "startPositionEdit", onProceed } });
          return;
        case "ask": {
          const { title, description, confirmLabel, exit } = decision;
          state.setState({ pending: { type: "standard", title, description, confirmLabel, exit, onProceed } });
          return;
        }
      }
    },
    dismiss(): void {
      state.setState({ pending: null });
    },
    async confirm(): Promise<void> {
      const pending = state.getState().pending;
      if (pending?.type !== "standard") return;
      state.setState({ pending: null });
      await settle(exits[pending.exit]);
      await pending.onProceed();
    },
    async discardEdit(): Promise<void> {
      const pending = state.getState().pending;
      if (pending?.type !== "startPositionEdit") return;
      await settle(() => commands.cancelStartPositionEdit());
      state.setState({ pending: null });
      await pending.onProceed();
    },
    async finishEdit(): Promise<void> {
      const pending = state.getState().pending;
      if (pending?.type !== "startPositionEdit") return;
      let finished = false;
      try {
        finished = await commands.finishStartPositionEdit();
      } catch {
        finished = false;
      }
      if (!finished) return;
      state.setState({ pending: null });
      await pending.onProceed();
    },
  };
}

export type ModeSwitchController = ReturnType<typeof createModeSwitchController>;
