import { useEffect, useState } from "react";
import { useStore } from "zustand";
import { appStore } from "../../store/appStore";
import { selectChanged } from "../../store/selectors";
import { updaterStore } from "../../store/updaterStore";
import { Dialog, DialogButton } from "../common/Dialog";
import { closeUpdateDialog, downloadAndInstallUpdate, pressUpdateButton } from "./updateFlow";
import {
  armedHint,
  availableText,
  downloadText,
  installingText,
  laterText,
  unsavedWarning,
  updateButtonLabel,
  updateDialogTitle,
} from "../../messages/updateText";
import "./update.css";

// The offer of a found update, and its download and installation with progress.
export function UpdateDialog() {
  const { phase, dialogOpen, info, progress } = useStore(updaterStore);
  const changed = useStore(appStore, selectChanged);
  const [armed, setArmed] = useState(false);
  const busy = phase === "downloading" || phase === "installing";
  const open = dialogOpen && info !== null;
  useEffect(() => {
    if (!open) setArmed(false);
  }, [open]);
  if (!info) return null;
  const warn = changed && !busy;
  const onUpdate = () => {
    const press = pressUpdateButton(armed, changed);
    setArmed(press.armed);
    if (press.start) void downloadAndInstallUpdate();
  };
  return (
    <Dialog
      open={open}
      title={updateDialogTitle}
      testId="update-dialog"
      onClose={() => {
        if (!busy) closeUpdateDialog();
      }}
      footer={
        <>
          <DialogButton onClick={closeUpdateDialog} disabled={busy}>
            {laterText}
          </DialogButton>
          <DialogButton onClick={onUpdate} disabled={busy} variant={warn ? "destructive" : "filled"} autoFocus>
            {updateButtonLabel(armed)}
          </DialogButton>
        </>
      }
    >
      <p className="dialog-description">{availableText(info)}</p>
      {info.notes ? (
        <div className="update-notes" data-testid="update-notes">
          {info.notes}
        </div>
      ) : null}
      {phase === "downloading" ? (
        <div className="update-progress">
          <div
            className="update-progress-bar"
            role="progressbar"
            aria-valuemin={0}
            aria-valuemax={100}
            aria-valuenow={progress ?? undefined}
          >
            <div className="update-progress-fill" style={{ width: `${progress ?? 0}%` }} />
          </div>
          <p className="update-progress-text">{downloadText(progress)}</p>
        </div>
      ) : null}
      {phase === "installing" ? <p className="update-progress-text">{installingText}</p> : null}
      {warn ? (
        <p className="update-unsaved">
          {unsavedWarning}
          {armed ? armedHint : null}
        </p>
      ) : null}
    </Dialog>
  );
}
