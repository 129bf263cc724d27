import { useState } from "react";
import { useStore } from "zustand";
import { commands } from "../../generated/commands";
import { validationErrorText } from "../../messages/errorText";
import { appStore } from "../../store/appStore";
import { selectValidationErrors } from "../../store/selectors";
import { gameEndStore } from "../../store/gameStores";
import { ConfirmDialog, Dialog, DialogButton } from "../common/Dialog";
import { createModeSwitchController, type ModeSwitchController } from "./modeSwitchController";
import { sessionText } from "../../messages/sessionText";
import { commonText } from "../../messages/commonText";

// Each view that leaves the session holds its own request and shows the question where it asked.
export function useModeTransition() {
  const [controller] = useState(() =>
    createModeSwitchController(() => appStore.getState().snapshot?.session?.active, {
      abortGame: async () => {
        const answer = await commands.abortGame();
        // The backend is back in record editing at once, which removes the game panel before it has
        // seen the end; the end dialog is shown all the same, as after the panel's own "中断".
        if (answer.status === "ok") gameEndStore.getState().show(answer.data);
        return answer;
      },
      startKifuEdit: () => commands.startSession("KifuEdit"),
      stopReview: () => commands.stopReview(),
      finishStartPositionEdit: async () => (await commands.finishStartPositionEdit()).status === "ok",
      cancelStartPositionEdit: () => commands.cancelStartPositionEdit(),
    }),
  );
  return {
    requestModeSwitch: controller.requestModeSwitch,
    controller,
  };
}

export function ModeTransitionConfirmDialog({ controller }: { controller: ModeSwitchController }) {
  const pending = useStore(controller.state, (s) => s.pending);
  const validationErrors = useStore(appStore, selectValidationErrors);
  if (pending?.type === "standard") {
    return (
      <ConfirmDialog
        open
        title={pending.title}
        description={pending.description}
        confirmLabel={pending.confirmLabel}
        onConfirm={() => void controller.confirm()}
        onCancel={controller.dismiss}
        testId="mode-switch-dialog"
      />
    );
  }
  if (pending?.type === "startPositionEdit") {
    const firstError = validationErrors[0];
    return (
      <Dialog
        open
        title={sessionText.finishEditQuestion}
        onClose={controller.dismiss}
        testId="mode-switch-dialog"
        footer={
          <>
            <DialogButton onClick={controller.dismiss}>{commonText.cancel}</DialogButton>
            <DialogButton onClick={() => void controller.discardEdit()}>{sessionText.discardAndLeave}</DialogButton>
            <DialogButton variant="filled" disabled={!!firstError} onClick={() => void controller.finishEdit()}>
              {sessionText.confirmAndLeave}
            </DialogButton>
          </>
        }
      >
        <div className="dialog-description">{sessionText.finishEditDescription}</div>
        {firstError && (
          <div className="dialog-warning" role="alert">
            <span aria-hidden="true">⚠</span> {validationErrorText(firstError)}
          </div>
        )}
      </Dialog>
    );
  }
  return null;
}
