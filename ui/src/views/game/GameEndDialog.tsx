import { useCallback, useRef } from "react";
import { useStore } from "zustand";
import { commands } from "../../generated/commands";
import { appStore } from "../../store/appStore";
import { selectSessionType } from "../../store/selectors";
import { toastCatalog } from "../../toast/catalog";
import { Dialog, DialogButton } from "../common/Dialog";
import { gameEndReasonText, gameResultText } from "../review/pvFormat";
import { gameEndStore } from "../../store/gameStores";
import { callCommand } from "../../services/commandCall";
import { endReasonLine, gameText } from "../../messages/gameText";

// "対局終了": how the game ended. Closing it by any means goes back to record editing, where the
// record keeps the game's moves and its end.
export function GameEndDialog() {
  const end = useStore(gameEndStore, (s) => s.end);
  const leaving = useRef(false);
  const close = useCallback(() => {
    if (leaving.current) return;
    leaving.current = true;
    gameEndStore.getState().close();
    // An abort has taken the backend back to record editing already.
    if (selectSessionType(appStore.getState()) !== "Game") {
      leaving.current = false;
      return;
    }
    void callCommand(() => commands.startSession("KifuEdit"), "Failed to start KifuEdit session", {
      onFailure: toastCatalog.game.transitionFailed,
    }).finally(() => (leaving.current = false));
  }, []);
  const result = end ? gameResultText(end) : "";
  // In front of the game dialog that "対" opens after an abort: the end is read and closed first, so
  // closing it can never end the next game.
  return (
    <Dialog
      rank={1}
      open={end !== null}
      title={gameText.ended}
      onClose={close}
      testId="game-end-dialog"
      footer={
        <DialogButton variant="filled" onClick={close} autoFocus>
          {gameText.close}
        </DialogButton>
      }
    >
      {result !== "" && <p className="gp-end-result">{result}</p>}
      <div className="dialog-description">{endReasonLine(end ? gameEndReasonText(end.reason) : "")}</div>
    </Dialog>
  );
}
