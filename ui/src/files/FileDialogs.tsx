import { useId } from "react";
import { useStore } from "zustand";
import { pageDialogStore, type PathRequest } from "../shell/pageDialogStore";
import { ConfirmDialog, Dialog, DialogButton } from "../views/common/Dialog";
import { Modal } from "../views/common/Modal";
import type { FileActions } from "./fileActions";
import { FileBrowser } from "./FileBrowser";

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
      title="変更を保存しますか？"
      onClose={props.onCancel}
      testId="unsaved-changes-dialog"
      footer={
        <>
          <DialogButton onClick={props.onCancel}>キャンセル</DialogButton>
          <DialogButton onClick={props.onDiscard}>保存しない</DialogButton>
          <DialogButton variant="filled" onClick={props.onSave} disabled={props.saving} autoFocus>
            保存
          </DialogButton>
        </>
      }
    >
      <div className="dialog-description">
        未保存の変更があります。{props.actionDescription ?? "続行する"}前に保存しますか？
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
        title="一部しか読み込めなかったファイルです"
        onClose={actions.cancelPartlyRead}
        testId="partly-read-save-dialog"
        footer={
          <>
            <DialogButton onClick={actions.cancelPartlyRead}>キャンセル</DialogButton>
            <DialogButton onClick={() => void actions.overwritePartlyRead()}>上書き保存</DialogButton>
            <DialogButton variant="filled" onClick={() => void actions.saveAsForPartlyRead()} autoFocus>
              名前を付けて保存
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
        title="編集中の局面を破棄して保存しますか？"
        description="局面編集の内容は保存されません。編集前の棋譜が保存されます。"
        confirmLabel="破棄して保存"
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
            <DialogButton onClick={() => answerQuestion(false)}>いいえ</DialogButton>
            <DialogButton variant="filled" onClick={() => answerQuestion(true)} autoFocus>
              はい
            </DialogButton>
          </>
        }
      >
        <div className="dialog-description page-question">{pending.request.message}</div>
      </Dialog>
    );
  }
  if (pending?.kind !== "path") return null;
  return <PathDialog request={pending.request} />;
}

// The file browser in the one modal frame: in front of everything, the focus kept inside, Escape
// cancels.
function PathDialog({ request }: { request: PathRequest }) {
  const titleId = useId();
  const { answerPath } = pageDialogStore.getState();
  return (
    <Modal
      onEscape={() => answerPath(null)}
      role="dialog"
      labelledBy={titleId}
      testId="page-path-dialog"
      className="dialog-content file-browser-dialog"
    >
      <div className="dialog-header">
        <h2 id={titleId} className="dialog-title">
          {request.title}
        </h2>
      </div>
      <FileBrowser request={request} onAnswer={answerPath} />
    </Modal>
  );
}
