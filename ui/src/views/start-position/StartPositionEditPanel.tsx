import { type ReactNode, useCallback, useState } from "react";
import { useStore } from "zustand";
import { commands, type Color } from "../../generated/commands";
import { appStore } from "../../store/appStore";
import { selectKifu, selectTurn, selectValidationErrors } from "../../store/selectors";
import { toastCatalog } from "../../toast/catalog";
import { Dialog, DialogButton } from "../common/Dialog";
import {
  applyReset,
  finishEdit,
  finishTooltip,
  firstValidationMessage,
  gyokuSideOf,
  kingDisplayFor,
  resetChoices,
  resetQuestionText,
  type ResetChoice,
} from "./startPositionEdit";
import "./startPosition.css";
import { HoverTooltip } from "../common/HoverTooltip";
import { LineIcon } from "../common/LineIcon";
import { startPositionText } from "../../messages/startPositionText";
import { commonText } from "../../messages/commonText";

// The panel under the board while the start position is edited: the side to move, which king is
// written 玉, resets to a handicap or preset layout, the first problem of the placement, and the
// two ways out. The board itself takes the placement clicks; every change here is one command and
// the backend's next snapshot shows its outcome.

function Icon({ children }: { children: ReactNode }) {
  return <LineIcon size={14}>{children}</LineIcon>;
}
const WarningIcon = () => (
  <Icon>
    <path d="M10.3 3.9 1.8 18a2 2 0 0 0 1.7 3h17a2 2 0 0 0 1.7-3L13.7 3.9a2 2 0 0 0-3.4 0zM12 9v4M12 17h.01" />
  </Icon>
);
const TurnBackIcon = () => (
  <Icon>
    <path d="M9 14 4 9l5-5M4 9h10.5a5.5 5.5 0 0 1 0 11H11" />
  </Icon>
);
const CheckIcon = () => (
  <Icon>
    <path d="M20 6 9 17l-5-5" />
  </Icon>
);
const CloseIcon = () => (
  <Icon>
    <path d="M18 6 6 18M6 6l12 12" />
  </Icon>
);

const sides: { color: Color; label: string }[] = [
  { color: "Black", label: commonText.black },
  { color: "White", label: commonText.white },
];

function SideToggle(props: { label: string; value: Color; onChoose(color: Color): void; testId: string }) {
  return (
    <div className="spe-row">
      <span className="spe-row-label" id={`${props.testId}-label`}>
        {props.label}
      </span>
      <div className="spe-toggle" role="group" aria-labelledby={`${props.testId}-label`} data-testid={props.testId}>
        {sides.map((side) => (
          <button
            key={side.color}
            type="button"
            className="spe-toggle-item"
            aria-pressed={props.value === side.color}
            onClick={() => props.value !== side.color && props.onChoose(side.color)}
          >
            {side.label}
          </button>
        ))}
      </div>
    </div>
  );
}

export function StartPositionEditPanel() {
  const turn = useStore(appStore, selectTurn) ?? "Black";
  const gyokuSide = gyokuSideOf(useStore(appStore, (s) => selectKifu(s)?.king_display));
  const message = firstValidationMessage(useStore(appStore, selectValidationErrors));
  const [pendingReset, setPendingReset] = useState<ResetChoice | null>(null);
  const closeReset = useCallback(() => setPendingReset(null), []);

  const finish = () => void finishEdit(commands, { onFailure: toastCatalog.kifu.startPositionConfirmFailed });
  const apply = async () => {
    if (pendingReset) await applyReset(pendingReset, commands);
    setPendingReset(null);
  };

  return (
    <section className="spe-panel" aria-labelledby="spe-title" data-testid="start-position-panel">
      <header className="spe-header">
        <h2 id="spe-title" className="spe-title">
          {startPositionText.title}
        </h2>
        <span className="spe-hint">{startPositionText.hint}</span>
        {message !== null && (
          <span className="spe-error" role="alert" data-testid="start-position-error">
            <WarningIcon />
            {message}
          </span>
        )}
        <span className="spe-spacer" />
        <HoverTooltip text={startPositionText.cancelTooltip} align="end" testId="spe-cancel">
          <button type="button" className="btn btn-outline btn-sm" onClick={() => void commands.cancelStartPositionEdit()}>
            <TurnBackIcon />
            {commonText.cancel}
          </button>
        </HoverTooltip>
        <HoverTooltip text={finishTooltip(message)} align="end" testId="spe-finish">
          <button type="button" className="btn btn-default btn-sm" disabled={message !== null} onClick={finish}>
            <CheckIcon />
            {startPositionText.finish}
          </button>
        </HoverTooltip>
      </header>
      <div className="spe-body">
        <SideToggle label={startPositionText.turn} value={turn} onChoose={(color) => void commands.setTurn(color)} testId="spe-turn" />
        <SideToggle
          label={startPositionText.gyokuSide}
          value={gyokuSide}
          onChoose={(color) => void commands.setKingDisplay(kingDisplayFor(color))}
          testId="spe-king"
        />
        <div className="spe-row">
          <span className="spe-row-label">{startPositionText.reset}</span>
          <div className="spe-resets">
            {resetChoices.map((choice) => (
              <button key={choice.code} type="button" className="btn btn-outline btn-sm" onClick={() => setPendingReset(choice)}>
                {choice.label}
              </button>
            ))}
          </div>
        </div>
      </div>
      <Dialog
        open={pendingReset !== null}
        title={startPositionText.resetQuestion}
        onClose={closeReset}
        testId="reset-dialog"
        footer={
          <>
            <DialogButton onClick={closeReset}>{commonText.cancel}</DialogButton>
            <DialogButton variant="filled" onClick={() => void apply()} autoFocus>
              {startPositionText.apply}
            </DialogButton>
          </>
        }
      >
        <button type="button" className="dialog-close" aria-label={commonText.close} onClick={closeReset}>
          <CloseIcon />
        </button>
        <div className="dialog-description">{pendingReset && resetQuestionText(pendingReset)}</div>
      </Dialog>
    </section>
  );
}
