import { useEffect, useId, useRef, useState } from "react";
import { commands } from "../../generated/commands";
import { log } from "../../log";
import { appStore } from "../../store/appStore";
import { selectKifu } from "../../store/selectors";
import { toastCatalog } from "../../toast/catalog";
import { ConfirmDialog, DialogHeader } from "../common/Dialog";
import { Modal } from "../common/Modal";
import {
  emptyForm,
  formFromKifu,
  handicapOptions,
  saveGameInfo,
  sideNames,
  type GameInfoForm,
  type HandicapChoice,
} from "./gameInfoForm";
import { Bin, Plus } from "./KifuIcons";
import { kifuText } from "../../messages/kifuText";
import { commonText } from "../../messages/commonText";
import { callCommand } from "../../services/commandCall";

// "棋譜情報": the record's header (players, handicap, which king is "玉", other entries) and the
// removal of every stored analysis. The form is read from the record each time the dialog opens;
// "OK" closes at once and saves in the background.

async function clearAnalyses() {
  const called = await callCommand(() => commands.clearNodeAnalyses(), "Failed to clear node analyses", {
    onFailure: toastCatalog.kifu.analysesClearFailed,
  });
  if (!called.ok) return;
  appStore.getState().clearNodeAnalysesCache();
  toastCatalog.kifu.analysesCleared();
}

export function GameInfoDialog({ open, onOpenChange }: { open: boolean; onOpenChange(open: boolean): void }) {
  const titleId = useId();
  const [form, setForm] = useState<GameInfoForm>(emptyForm);
  const opened = useRef<GameInfoForm>(emptyForm);
  const [confirmClear, setConfirmClear] = useState(false);

  useEffect(() => {
    if (!open) return;
    setForm((previous) => {
      const read = formFromKifu(selectKifu(appStore.getState()), previous);
      opened.current = read;
      return read;
    });
  }, [open]);

  const close = () => onOpenChange(false);
  if (!open) return null;
  const names = sideNames(form.handicap);
  const change = (fields: Partial<GameInfoForm>) => setForm((f) => ({ ...f, ...fields }));
  const changeEntry = (index: number, fields: Partial<{ key: string; value: string }>) =>
    setForm((f) => ({ ...f, others: f.others.map((entry, i) => (i === index ? { ...entry, ...fields } : entry)) }));
  const save = () => {
    close();
    void saveGameInfo(form, opened.current, {
      setGameInfo: (info) => commands.setGameInfo(info),
      setKingDisplay: (setting) => commands.setKingDisplay(setting),
      saved: () => toastCatalog.kifu.gameInfoSaved(),
      failed: () => toastCatalog.kifu.gameInfoSaveFailed(),
      logError: (message) => log.error(message),
    });
  };

  return (
    <Modal onEscape={close} labelledBy={titleId} className="dialog-content game-info-dialog" testId="game-info-dialog">
      <DialogHeader titleId={titleId} title={kifuText.gameInfo} className="game-info-header">
        <p className="sr-only">{kifuText.gameInfoDescription}</p>
      </DialogHeader>
      <div className="game-info-body">
        <section className="game-info-section">
          <div className="game-info-row">
            <label className="game-info-field">
              <span className="game-info-label">{names.first}</span>
              <input className="input" data-testid="game-info-black" value={form.black} onChange={(e) => change({ black: e.target.value })} />
            </label>
            <label className="game-info-field">
              <span className="game-info-label">{names.second}</span>
              <input className="input" data-testid="game-info-white" value={form.white} onChange={(e) => change({ white: e.target.value })} />
            </label>
          </div>
          <div className="game-info-row">
            <label className="game-info-field">
              <span className="game-info-label">{kifuText.handicap}</span>
              <select
                className="select-trigger game-info-select"
                data-testid="game-info-handicap"
                value={form.handicap}
                onChange={(e) => change({ handicap: e.target.value as HandicapChoice, blackIsGyoku: true })}
              >
                {handicapOptions.map((option) => (
                  <option key={option.value} value={option.value}>
                    {option.label}
                  </option>
                ))}
              </select>
            </label>
            <div className="game-info-field">
              <span className="game-info-label">{kifuText.gyokuSide}</span>
              <div className="game-info-toggle" role="group" aria-label={kifuText.gyokuSide} data-testid="game-info-king">
                {[true, false].map((first) => (
                  <button
                    key={String(first)}
                    type="button"
                    className="game-info-toggle-button"
                    aria-pressed={form.blackIsGyoku === first}
                    onClick={() => change({ blackIsGyoku: first })}
                  >
                    {first ? names.first : names.second}
                  </button>
                ))}
              </div>
            </div>
          </div>
        </section>
        <section className="game-info-section game-info-others">
          <div className="game-info-others-header">
            <span className="game-info-label">{kifuText.others}</span>
            <button type="button" className="btn btn-outline btn-sm" onClick={() => change({ others: [...form.others, { key: "", value: "" }] })}>
              <Plus size={14} />
              {kifuText.add}
            </button>
          </div>
          {form.others.length === 0 ? (
            <p className="game-info-empty">{kifuText.noOthers}</p>
          ) : (
            form.others.map((entry, index) => (
              <div key={index} className="game-info-entry" data-testid="game-info-entry">
                <input className="input game-info-key" placeholder={kifuText.key} value={entry.key} onChange={(e) => changeEntry(index, { key: e.target.value })} />
                <input className="input game-info-value" placeholder={kifuText.value} value={entry.value} onChange={(e) => changeEntry(index, { value: e.target.value })} />
                <button
                  type="button"
                  className="game-info-remove"
                  aria-label={kifuText.remove}
                  onClick={() => change({ others: form.others.filter((_, i) => i !== index) })}
                >
                  <Bin size={16} />
                </button>
              </div>
            ))
          )}
        </section>
      </div>
      <div className="game-info-footer">
        <button type="button" className="btn btn-outline btn-sm" onClick={() => setConfirmClear(true)}>
          <Bin size={14} />
          {kifuText.clearAnalyses}
        </button>
        <div className="game-info-footer-end">
          <button type="button" className="btn btn-outline" onClick={close}>
            {commonText.cancel}
          </button>
          <button type="button" className="btn btn-default" onClick={save}>
            OK
          </button>
        </div>
      </div>
      <ConfirmDialog
        open={confirmClear}
        title={kifuText.clearQuestion}
        description={kifuText.clearDescription}
        confirmLabel={kifuText.clearConfirm}
        destructive
        testId="clear-analyses-dialog"
        onCancel={() => setConfirmClear(false)}
        onConfirm={() => {
          setConfirmClear(false);
          void clearAnalyses();
        }}
      />
    </Modal>
  );
}
