import { useEffect, useState } from "react";
import { useStore } from "zustand";
import { commands } from "../../generated/commands";
import { EngineStatusIndicator } from "../../messages/EngineStatusIndicator";
import { appStore } from "../../store/appStore";
import { selectConfirmAnalysisOverwrite, selectMoveListItems, selectNodeAnalyses, selectSessionType } from "../../store/selectors";
import { toastCatalog } from "../../toast/catalog";
import { Dialog, DialogButton } from "../common/Dialog";
import { candidateOptions } from "../review/pvFormat";
import { AnalysisOverwriteConfirmDialog } from "../review/ReviewPanel";
import { useEngineProfileChoice } from "../review/useEngineProfileChoice";
import {
  analysisMoveRange,
  analysisSettingsFor,
  editEnd,
  editStart,
  initialMultiPv,
  initialThinkSeconds,
  rangeFieldsOnOpen,
  sessionSettingsWith,
  thinkSecondOptions,
  type RangeFields,
  type StartProblem,
} from "./analysisLogic";
import { RangeField } from "./RangeField";
import "./analysis.css";
import { analysisText } from "../../messages/analysisText";
import { commonText } from "../../messages/commonText";
import { callCommand } from "../../services/commandCall";

// The record analysis dialog: the engine, the think time per position, the candidate count and
// the range of moves; "解析開始" saves them as the analysis settings and starts the analysis. It
// lives as long as the title bar, so its choices are kept from one opening to the next.

const problemToasts: Record<StartProblem, () => void> = {
  engineNotSelected: () => toastCatalog.analysis.engineNotSelected(),
  engineProfileNotFound: () => toastCatalog.analysis.engineProfileNotFound(),
  enginePathNotSet: () => toastCatalog.analysis.enginePathNotSet(),
  emptyRange: () => toastCatalog.analysis.emptyRange(),
};

const savedAnalysis = () => appStore.getState().snapshot?.session?.settings?.analysis ?? null;

export function AnalysisDialog({ open, onClose }: { open: boolean; onClose(): void }) {
  const sessionType = useStore(appStore, selectSessionType);
  const moveListItems = useStore(appStore, selectMoveListItems);
  const analyses = useStore(appStore, selectNodeAnalyses);
  const confirmOverwrite = useStore(appStore, selectConfirmAnalysisOverwrite);
  const preferred = useStore(appStore, (s) => s.snapshot?.session?.settings?.analysis?.engine_profile ?? null);
  const choice = useEngineProfileChoice({ enabled: open, initialProfile: preferred });

  const [thinkSeconds, setThinkSeconds] = useState(() => initialThinkSeconds(savedAnalysis()?.think_time_ms));
  const [multiPv, setMultiPv] = useState(() => initialMultiPv(savedAnalysis()?.multi_pv));
  const [fields, setFields] = useState<RangeFields>({ start: 0, end: "" });
  const [overwriteOpen, setOverwriteOpen] = useState(false);

  const items = sessionType === "KifuEdit" ? moveListItems : null;
  const range = analysisMoveRange(items);
  const { minimum, maximum } = range;
  useEffect(() => {
    if (open) setFields((current) => rangeFieldsOnOpen({ minimum, maximum }, current));
  }, [open, minimum, maximum]);

  const start = async () => {
    onClose();
    const answer = analysisSettingsFor({
      selectedProfile: choice.selectedProfile,
      profiles: choice.engineProfiles,
      thinkSeconds,
      multiPv,
      fields,
      range,
    });
    if ("problem" in answer) return problemToasts[answer.problem]();
    const current = appStore.getState().snapshot?.session?.settings;
    const updated = await callCommand(
      () => commands.updateSessionSettings(sessionSettingsWith(current, answer.settings)),
      "Failed to update settings",
      { onFailure: toastCatalog.analysis.settingsUpdateFailed },
    );
    if (!updated.ok) return;
    const started = await callCommand(() => commands.startSession("Analysis"), "Failed to start analysis", {
      onFailure: toastCatalog.analysis.startFailed,
    });
    if (started.ok) toastCatalog.analysis.started();
  };
  const requestStart = () => {
    if (confirmOverwrite && Object.keys(analyses).length > 0) setOverwriteOpen(true);
    else void start();
  };

  const startDisabled = !choice.hasProfiles || choice.selectedProfile === null || choice.engineStatus?.type !== "ok";
  return (
    <>
      <Dialog
        open={open}
        title={analysisText.title}
        onClose={onClose}
        testId="analysis-dialog"
        className="an-dialog"
        footer={
          <>
            <DialogButton onClick={onClose}>{commonText.cancel}</DialogButton>
            <DialogButton onClick={requestStart} variant="filled" disabled={startDisabled}>
              {analysisText.start}
            </DialogButton>
          </>
        }
      >
        <div className="dialog-description">{analysisText.description}</div>
        <div className="an-form">
          <div className="an-field">
            <span className="an-label">{analysisText.engine}</span>
            <div className="an-engine-row">
              <select
                className="select-trigger an-profile"
                aria-label={analysisText.engine}
                value={choice.selectedProfile ?? ""}
                disabled={!choice.hasProfiles}
                onChange={(event) => choice.setSelectedProfile(event.target.value)}
              >
                {choice.selectedProfile === null && (
                  <option value="" disabled>
                    {choice.hasProfiles ? analysisText.chooseEngine : analysisText.noProfile}
                  </option>
                )}
                {choice.profileNames.map((name) => (
                  <option key={name} value={name}>
                    {name}
                  </option>
                ))}
              </select>
              {choice.engineStatus && <EngineStatusIndicator status={choice.engineStatus} />}
            </div>
            {!choice.hasProfiles && <p className="an-no-profile">{analysisText.noProfiles}</p>}
          </div>
          <div className="an-pair">
            <label className="an-field">
              <span className="an-label">{analysisText.thinkTime}</span>
              <select
                className="select-trigger"
                aria-label={analysisText.thinkTime}
                value={thinkSeconds}
                onChange={(event) => setThinkSeconds(Number(event.target.value))}
              >
                {thinkSecondOptions.map((option) => (
                  <option key={option.value} value={option.value}>
                    {option.label}
                  </option>
                ))}
              </select>
            </label>
            <label className="an-field">
              <span className="an-label">{analysisText.candidates}</span>
              <select className="select-trigger" aria-label={analysisText.candidates} value={multiPv} onChange={(event) => setMultiPv(Number(event.target.value))}>
                {candidateOptions.map((option) => (
                  <option key={option.value} value={option.value}>
                    {option.label}
                  </option>
                ))}
              </select>
            </label>
          </div>
          <div className="an-field">
            <span className="an-label">{analysisText.range}</span>
            <div className="an-range">
              <RangeField
                label={analysisText.startPly}
                value={String(fields.start)}
                minimum={minimum}
                maximum={maximum}
                onCommit={(text) => setFields((current) => editStart(text, range, current))}
              />
              <span className="an-range-sign" aria-hidden="true">
                〜
              </span>
              <RangeField
                label={analysisText.endPly}
                value={fields.end}
                minimum={minimum}
                maximum={maximum}
                placeholder={analysisText.toTheEnd}
                onCommit={(text) => setFields((current) => editEnd(text, range, current))}
              />
            </div>
          </div>
        </div>
      </Dialog>
      <AnalysisOverwriteConfirmDialog open={overwriteOpen} onContinue={() => void start()} onClose={() => setOverwriteOpen(false)} />
    </>
  );
}
