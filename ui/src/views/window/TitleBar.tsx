import { useState } from "react";
import { openLink } from "../../shell/opener";
import { inBrowserTab } from "../../shell/shellKind";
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
import { LaterAnalysisDialog, LaterFeedbackDialog, LaterGameInfoDialog } from "../laterViews";
import { GameDialogs } from "../game/GameDialogs";
import { gameDialogStore } from "../../store/gameStores";
import { ModeTransitionConfirmDialog, useModeTransition } from "../session/useModeTransition";
import { fileMenuCommands, fileMenuEntries } from "./fileMenu";
import { useTitleInputs } from "./useTitleInputs";
import { PRODUCT_SITE } from "../../site";
import { settingsDialogStore } from "../../store/settingsDialogStore";
import { UpdateIndicator } from "../update/UpdateIndicator";
import { toggleMaximized, WindowControls } from "./WindowControls";
import { openDroppedRecord, pasteDroppedText } from "../../files/recordDrop";
import { titleBarText } from "./windowTitle";
import { useFileShortcuts, useRecordDrop } from "./windowHooks";
import { windowText } from "../../messages/windowText";

// The window's own title bar: File menu, the mode buttons, the flip button, the record's name (the
// drag area), help and the window buttons.

const modeButtons: { label: string; tooltip: string; type: SessionType }[] = [
  { label: windowText.kifuEditMark, tooltip: windowText.kifuEdit, type: "KifuEdit" },
  { label: windowText.startPositionEditMark, tooltip: windowText.startPositionEdit, type: "StartPositionEdit" },
  { label: windowText.analysisMark, tooltip: windowText.analysis, type: "Analysis" },
  { label: windowText.gameMark, tooltip: windowText.game, type: "Game" },
];

const HELP_URL = `${PRODUCT_SITE}/help/`;

// Dragging the bar's free space moves the window, once the pointer has moved a little with the
// button held: a press that stays put is a click, so that a double click maximises or restores.
// Presses on its buttons do neither, nor do those in what it opens on the page (its menus and
// dialogs, which React hands up through the bar).
const DRAG_START_PX = 3;
const onFreeSpace = (event: React.PointerEvent | React.MouseEvent) =>
  event.button === 0 &&
  event.currentTarget.contains(event.target as Node) &&
  !(event.target as HTMLElement).closest("button, [role=menu]");

function watchForDrag(event: React.PointerEvent) {
  if (!onFreeSpace(event)) return;
  const from = { x: event.clientX, y: event.clientY };
  const stop = () => {
    window.removeEventListener("pointermove", onMove);
    window.removeEventListener("pointerup", stop);
  };
  const onMove = (move: PointerEvent) => {
    if ((move.buttons & 1) === 0) return stop();
    if (Math.hypot(move.clientX - from.x, move.clientY - from.y) < DRAG_START_PX) return;
    stop();
    windowShell.startDragging().catch((error) => log.debug(`Window dragging unavailable: ${errorText(error)}`));
  };
  window.addEventListener("pointermove", onMove);
  window.addEventListener("pointerup", stop);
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
          windowText.openingFile,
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

  const menuContext = {
    actions: fileActions,
    requestModeSwitch,
    toasts: toastCatalog,
    recent: file?.recent?.recent ?? [],
    sessionType,
    openGameInfo: () => gameInfoDialogStore.getState().show(),
  };
  const entries = fileMenuEntries(menuContext);
  useFileShortcuts(fileMenuCommands(menuContext));

  return (
    <header
      className="titlebar"
      data-testid="titlebar"
      onPointerDown={watchForDrag}
      onDoubleClick={(event) => {
        // A browser tab's window is the browser's own.
        if (!inBrowserTab && onFreeSpace(event)) void toggleMaximized();
      }}
    >
      <DropdownMenu
        trigger={windowText.file}
        triggerClassName="titlebar-button"
        entries={entries}
        disabled={modalOpen}
        testId="file-menu"
      />
      <span className="titlebar-rule" aria-hidden="true" />
      <div className="titlebar-modes" role="group" aria-label={windowText.modes}>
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
        {windowText.flip}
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
        {windowText.settings}
      </button>
      <button
        type="button"
        className="titlebar-button"
        disabled={modalOpen}
        onClick={() =>
          void openLink(HELP_URL, "help")
        }
      >
        {windowText.help}
      </button>
      <button type="button" className="titlebar-button" disabled={modalOpen} onClick={() => setFeedbackOpen(true)}>
        {windowText.feedback}
      </button>
      <WindowControls />
      <ModeTransitionConfirmDialog controller={controller} />
      <GameDialogs />
      <LaterFeedbackDialog open={feedbackOpen} onOpenChange={setFeedbackOpen} />
      <LaterGameInfoDialog
        open={gameInfoOpen}
        onOpenChange={(open) => (open ? gameInfoDialogStore.getState().show() : gameInfoDialogStore.getState().hide())}
      />
      <LaterAnalysisDialog open={analysisOpen} onClose={() => setAnalysisOpen(false)} />
      <ConfirmDialog
        open={askEditStart}
        title={windowText.editStartQuestion}
        description={windowText.editStartDescription}
        confirmLabel={windowText.editStartConfirm}
        // Confirmed, every move of the record is gone: the question starts on キャンセル.
        destructive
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
