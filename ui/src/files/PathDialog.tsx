import { useId } from "react";
import { pageDialogStore, type PathRequest } from "../store/pageDialogStore";
import { DialogHeader } from "../views/common/Dialog";
import { Modal } from "../views/common/Modal";
import { FileBrowser } from "./FileBrowser";

// The file browser in the one modal frame: in front of everything, the focus kept inside, Escape
// cancels.
export function PathDialog({ request }: { request: PathRequest }) {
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
      <DialogHeader titleId={titleId} title={request.title} />
      <FileBrowser request={request} onAnswer={answerPath} />
    </Modal>
  );
}
