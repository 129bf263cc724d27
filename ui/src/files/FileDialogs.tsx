import { useStore } from "zustand";
import { pageDialogStore } from "../store/pageDialogStore";
import { ConfirmDialog, Dialog, DialogButton } from "../views/common/Dialog";
import { LaterPathDialog } from "../views/laterViews";
import type { FileActions } from "./fileActions";
import { fileText, unsavedQuestion } from "../messages/fileText";
import { commonText } from "../messages/commonText";

// The questions of the file actions, shown from their state.

export function UnsavedChangesDialog(props: {
  open: boolean;
  actionDescription?: string;
  saving?: boolean;
  onSave(): void;
  onDiscard(): void;
  onCancel(): void;
}) {
  return (
    <Dialog
      open={props.open}
      title={fileText.saveQuestion}
      onClose={props.onCancel}
      testId="unsaved-changes-dialog"
      footer={
        <>
          <DialogButton onClick={props.onCancel}>{commonText.cancel}</DialogButton>
          <DialogButton onClick={props.onDiscard}>{fileText.dontSave}</DialogButton>
          <DialogButton variant="filled" onClick={props.onSave} disabled={props.saving} autoFocus>
            {fileText.save}
          </DialogButton>
        </>
      }
    >
      <div className="dialog-description">
        {unsavedQuestion(props.actionDescription ?? fileText.proceed)}
      </div>
    </Dialog>
  );
}

export function FileActionDialogs({ actions }: { actions: FileActions }) {
  const unsaved = useStore(actions.state, (s) => s.unsaved);
  const discardEdit = useStore(actions.state, (s) => s.discardEdit);
  const partlyRead = useStore(actions.state, (s) => s.partlyRead);
  return (
    <>
      <Dialog
        open={partlyRead !== null}
        title={fileText.partlyReadTitle}
        onClose={actions.cancelPartlyRead}
        testId="partly-read-save-dialog"
        footer={
          <>
            <DialogButton onClick={actions.cancelPartlyRead}>{commonText.cancel}</DialogButton>
            <DialogButton onClick={() => void actions.overwritePartlyRead()}>{fileText.overwrite}</DialogButton>
            <DialogButton variant="filled" onClick={() => void actions.saveAsForPartlyRead()} autoFocus>
              {fileText.saveAs}
            </DialogButton>
          </>
        }
      >
        <div className="dialog-description">{partlyRead?.question}</div>
      </Dialog>
      <UnsavedChangesDialog
        open={unsaved !== null}
        actionDescription={unsaved?.description}
        saving={unsaved?.saving}
        onSave={() => void actions.saveAndRun()}
        onDiscard={() => void actions.discardAndRun()}
        onCancel={actions.cancelUnsaved}
      />
      <ConfirmDialog
        open={discardEdit !== null}
        title={fileText.discardEditTitle}
        description={fileText.discardEditDescription}
        confirmLabel={fileText.discardAndSave}
        onConfirm={() => void actions.confirmDiscardEdit()}
        onCancel={actions.cancelDiscardEdit}
        testId="discard-edit-dialog"
      />
    </>
  );
}

// The browser's stand-ins for the native file chooser and question.
export function PageDialogs() {
  const pending = useStore(pageDialogStore, (s) => s.pending);
  if (pending?.kind === "question") {
    const { answerQuestion } = pageDialogStore.getState();
    return (
      <Dialog
        open
        title={pending.request.title}
        onClose={() => answerQuestion(false)}
        testId="page-question-dialog"
        footer={
          <>
            <DialogButton onClick={() => answerQuestion(false)}>{fileText.no}</DialogButton>
            <DialogButton variant="filled" onClick={() => answerQuestion(true)} autoFocus>
              {fileText.yes}
            </DialogButton>
          </>
        }
      >
        <div className="dialog-description page-question">{pending.request.message}</div>
      </Dialog>
    );
  }
  if (pending?.kind !== "path") return null;
  return <LaterPathDialog request={pending.request} />;
}
