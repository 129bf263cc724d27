import { useState } from "react";
import { openUrl } from "../../shell/opener";
import { createPortal } from "react-dom";
import { useStore } from "zustand";
import { fileActions } from "../../files/instances";
import { commands, type SessionType } from "../../generated/commands";
import { errorText, log } from "../../log";
import { windowShell } from "../../shell/windowShell";
import { appStore } from "../../store/appStore";
import { gameInfoDialogStore } from "../../store/dialogRequests";
import { modalStore } from "../../store/modalStore";
import { selectFile, selectIsFlipped, selectMoveList, selectSessionType } from "../../store/selectors";
import { toastCatalog } from "../../toast/catalog";
import { ConfirmDialog } from "../common/Dialog";
import { DropdownMenu } from "../common/Menu";
import { AnalysisDialog } from "../analysis/AnalysisDialog";
import { FeedbackDialog } from "../feedback/FeedbackDialog";
import { GameInfoDialog } from "../kifu/GameInfoDialog";
import { GameDialogs } from "../game/GameDialogs";
import { gameDialogStore } from "../game/gameStores";
import { ModeTransitionConfirmDialog, useModeTransition } from "../session/useModeTransition";
import { fileMenuEntries } from "./fileMenu";
import { useTitleInputs } from "./useTitleInputs";
import { PRODUCT_SITE } from "../../site";
import { settingsDialogStore } from "../settings/settingsDialogStore";
import { UpdateIndicator } from "../update/UpdateIndicator";
import { WindowControls } from "./WindowControls";
import { useRecordDrop } from "./windowHooks";
import { openDroppedRecord, pasteDroppedText } from "../../files/recordDrop";
import { titleBarText } from "./windowTitle";

// The window's own title bar: File menu, the mode buttons, the flip button, the record's name (the
// drag area), help and the window buttons.

const modeButtons: { label: string; tooltip: string; type: SessionType }[] = [
  { label: "棋", tooltip: "棋譜編集", type: "KifuEdit" },
  { label: "初", tooltip: "初期局面編集", type: "StartPositionEdit" },
  { label: "解", tooltip: "解析", type: "Analysis" },
  { label: "対", tooltip: "対局", type: "Game" },
];

const HELP_URL = `${PRODUCT_SITE}/help/`;

// Dragging the bar's free space moves the window; presses on its buttons do not.
function startDragging(event: React.PointerEvent) {
  if (event.button !== 0 || (event.target as HTMLElement).closest("button, [role=menu]")) return;
  windowShell.startDragging().catch((error) => log.debug(`Window dragging unavailable: ${errorText(error)}`));
}

export function TitleBar() {
  const modalOpen = useStore(modalStore, (s) => s.modalCount > 0);
  const sessionType = useStore(appStore, selectSessionType);
  const flipped = useStore(appStore, selectIsFlipped);
  const file = useStore(appStore, selectFile);
  const title = titleBarText(useTitleInputs());
  const { requestModeSwitch, controller } = useModeTransition();
  const [askEditStart, setAskEditStart] = useState(false);
  const [analysisOpen, setAnalysisOpen] = useState(false);
  const [feedbackOpen, setFeedbackOpen] = useState(false);
  const gameInfoOpen = useStore(gameInfoDialogStore, (state) => state.open);

  useRecordDrop(
    (file) =>
      void requestModeSwitch(() =>
        fileActions.guardedExecute(
          () => openDroppedRecord(file, { importText: pasteDroppedText, toasts: toastCatalog, log }),
          "ファイルを開く",
        ),
      ),
  );

  const startPositionEdit = () => void commands.startSession("StartPositionEdit");
  const onMode = (type: SessionType) => {
    void requestModeSwitch(() => {
      if (type === "StartPositionEdit") {
        const rows = selectMoveList(appStore.getState())?.items.length ?? 0;
        // The first row is the start position itself.
        if (rows > 1) setAskEditStart(true);
        else startPositionEdit();
      } else if (type === "Game") {
        gameDialogStore.getState().show();
      } else if (type === "Analysis") {
        setAnalysisOpen(true);
      }
    });
  };

  const entries = fileMenuEntries({
    actions: fileActions,
    requestModeSwitch,
    toasts: toastCatalog,
    recent: file?.recent?.recent ?? [],
    sessionType,
    openGameInfo: () => gameInfoDialogStore.getState().show(),
  });

  return (
    <header className="titlebar" data-testid="titlebar" onPointerDown={startDragging}>
      <DropdownMenu
        trigger="ファイル"
        triggerClassName="titlebar-button"
        entries={entries}
        disabled={modalOpen}
        testId="file-menu"
      />
      <span className="titlebar-rule" aria-hidden="true" />
      <div className="titlebar-modes" role="group" aria-label="モード">
        {modeButtons.map((mode) => (
          <button
            key={mode.type}
            type="button"
            className="titlebar-mode"
            data-selected={sessionType === mode.type ? "" : undefined}
            title={mode.tooltip}
            aria-label={mode.tooltip}
            disabled={modalOpen}
            onClick={() => onMode(mode.type)}
          >
            {mode.label}
          </button>
        ))}
      </div>
      <span className="titlebar-rule" aria-hidden="true" />
      <button
        type="button"
        className="titlebar-button"
        data-selected={flipped ? "" : undefined}
        disabled={modalOpen}
        onClick={() => void commands.setFlipped(!flipped)}
      >
        盤面反転
      </button>
      <div className="titlebar-title" data-testid="titlebar-title" title={title}>
        {title}
      </div>
      <UpdateIndicator />
      <button
        type="button"
        className="titlebar-button"
        disabled={modalOpen}
        onClick={() => settingsDialogStore.getState().openSettings("general")}
      >
        設定
      </button>
      <button
        type="button"
        className="titlebar-button"
        disabled={modalOpen}
        onClick={() =>
          void openUrl(HELP_URL).catch((error) =>
            log.error(`Failed to open help: ${errorText(error)}`),
          )
        }
      >
        使い方
      </button>
      <button type="button" className="titlebar-button" disabled={modalOpen} onClick={() => setFeedbackOpen(true)}>
        ご意見
      </button>
      <WindowControls />
      {/* At the end of the page, above the board and the panels; presses inside never reach the title
          bar, which drags the window. */}
      {createPortal(
        <div onPointerDown={(event) => event.stopPropagation()}>
          <ModeTransitionConfirmDialog controller={controller} />
        </div>,
        document.body,
      )}
      <GameDialogs />
      <FeedbackDialog open={feedbackOpen} onOpenChange={setFeedbackOpen} />
      <GameInfoDialog
        open={gameInfoOpen}
        onOpenChange={(open) => (open ? gameInfoDialogStore.getState().show() : gameInfoDialogStore.getState().hide())}
      />
      <AnalysisDialog open={analysisOpen} onClose={() => setAnalysisOpen(false)} />
      <ConfirmDialog
        open={askEditStart}
        title="開始局面を編集しますか？"
        description="確定すると、現在の指し手はすべて削除されます。"
        confirmLabel="編集する"
        onConfirm={() => {
          setAskEditStart(false);
          startPositionEdit();
        }}
        onCancel={() => setAskEditStart(false)}
        testId="edit-start-dialog"
      />
    </header>
  );
}
