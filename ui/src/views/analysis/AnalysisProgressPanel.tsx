import { useEffect, useMemo, useState } from "react";
import { useStore } from "zustand";
import { useNow } from "../common/useNow";
import { commands } from "../../generated/commands";
import { appStore } from "../../store/appStore";
import { selectAnalysis, selectEvaluationThresholds, selectNodeAnalyses } from "../../store/selectors";
import { toastCatalog } from "../../toast/catalog";
import { Dialog, DialogButton } from "../common/Dialog";
import { PvTable } from "../review/PvTable";
import { StopIcon } from "../review/ReviewIcons";
import { searchStatus, toPvRows } from "../review/pvFormat";
import {
  analysisPhaseText,
  analysisSummary,
  createAnalysisEndWatcher,
  isRunningPhase,
  progressCount,
  progressPercent,
} from "./analysisLogic";
import "./analysis.css";
import { analysisText } from "../../messages/analysisText";
import { callCommand } from "../../services/commandCall";

// The panel under the board while a record is analysed: what the analysis is doing, how far it
// is, with which settings, and the lines of the position being analysed. It takes the user back
// to record editing when the analysis completes or fails, or when the user stops it.

const backToRecordEditing = () => commands.startSession("KifuEdit");

function StopConfirmDialog({ open, onStop, onBack }: { open: boolean; onStop(): void; onBack(): void }) {
  return (
    <Dialog
      open={open}
      title={analysisText.stopTitle}
      onClose={onBack}
      testId="analysis-stop-dialog"
      footer={
        <>
          <DialogButton onClick={onBack}>{analysisText.back}</DialogButton>
          <DialogButton onClick={onStop} variant="filled" autoFocus>
            {analysisText.stopConfirm}
          </DialogButton>
        </>
      }
    >
      <div className="dialog-description">{analysisText.stopQuestion}</div>
    </Dialog>
  );
}

export function AnalysisProgressPanel() {
  const analysis = useStore(appStore, selectAnalysis);
  const analyses = useStore(appStore, selectNodeAnalyses);
  const thresholds = useStore(appStore, selectEvaluationThresholds);
  const [stopOpen, setStopOpen] = useState(false);

  const phase = analysis?.progress.phase ?? null;
  const [watchEnd] = useState(() =>
    createAnalysisEndWatcher({
      completed: () => {
        toastCatalog.analysis.completed();
        void backToRecordEditing();
      },
      failed: (text) => {
        console.error("Analysis error:", text);
        toastCatalog.analysis.errorOccurred();
        void backToRecordEditing();
      },
    }),
  );
  useEffect(() => {
    if (analysis) watchEnd(phase);
  }, [analysis, phase, watchEnd]);

  const progress = analysis?.progress;
  const running = isRunningPhase(phase);
  const now = useNow(running);
  const rows = useMemo(() => toPvRows(progress?.current_display_pvs, thresholds), [progress?.current_display_pvs, thresholds]);
  if (!analysis || !progress) return null;

  const { settings } = analysis;
  const lastStored = progress.last_completed_node_id ? analyses[progress.last_completed_node_id] : undefined;
  const status = running
    ? searchStatus(progress.current_info, progress.current_started_at ? Math.max(0, now - progress.current_started_at) : null)
    : lastStored && "Review" in lastStored && lastStored.Review.profile_name === settings.engine_profile
      ? searchStatus(lastStored.Review.search_info, lastStored.Review.search_info.time)
      : null;

  const stop = async () => {
    setStopOpen(false);
    const called = await callCommand(backToRecordEditing, "Failed to abort analysis", {
      onFailure: toastCatalog.analysis.abortFailed,
    });
    if (called.ok) toastCatalog.analysis.aborted();
  };
  const percent = progressPercent(progress.completed, progress.total);
  return (
    <section className="an-panel" data-testid="analysis-panel" aria-label={analysisText.panel}>
      <div className="an-head">
        <span className="an-phase" data-testid="analysis-phase">
          {analysisPhaseText(phase)}
        </span>
        <span className="an-count tabular" data-testid="analysis-count">
          {progressCount(progress.completed, progress.total)}
        </span>
        <button type="button" className="btn btn-default btn-sm an-stop" disabled={phase === "Stopping"} onClick={() => setStopOpen(true)}>
          <StopIcon />
          {analysisText.stop}
        </button>
      </div>
      <div className="an-summary" data-testid="analysis-summary" title={analysisSummary(settings)}>
        {analysisSummary(settings)}
      </div>
      <div className="an-progress" role="progressbar" aria-label={analysisText.progress} aria-valuemin={0} aria-valuemax={100} aria-valuenow={Math.round(percent)}>
        <div className="an-progress-fill" style={{ width: `${percent}%` }} />
      </div>
      <div className="an-table">
        <PvTable pvLines={rows} isAnalyzing={running} status={status} />
      </div>
      <StopConfirmDialog open={stopOpen} onStop={() => void stop()} onBack={() => setStopOpen(false)} />
    </section>
  );
}
