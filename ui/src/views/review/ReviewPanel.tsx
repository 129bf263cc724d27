import { useEffect, useMemo, useRef, useState } from "react";
import { openLink } from "../../shell/opener";
import { useStore } from "zustand";
import { useNow } from "../common/useNow";
import { recentBoardMove } from "../../board/sounds";
import { fileActions } from "../../files/instances";
import { toastLoaded } from "../../files/recordArrival";
import { commands, type KifuFormat, type ReviewSettings } from "../../generated/commands";
import { errorText, log } from "../../log";
import { kifuFormatLabel } from "../../messages/errorText";
import { PRODUCT_SITE } from "../../site";
import { appStore } from "../../store/appStore";
import {
  isReviewActive,
  selectConfirmAnalysisOverwrite,
  selectCurrentComment,
  selectCurrentNodeId,
  selectEvaluationThresholds,
  selectIsOnMainline,
  selectLastMove,
  selectNodeAnalyses,
  selectRecordKey,
  selectReview,
  selectSessionType,
} from "../../store/selectors";
import { toastCatalog } from "../../toast/catalog";
import { ConfirmDialog } from "../common/Dialog";
import { CommentEditor, sendComment } from "../kifu/CommentEditor";
import { ModeTransitionConfirmDialog, useModeTransition } from "../session/useModeTransition";
import { settingsDialogStore } from "../../store/settingsDialogStore";
import { Split } from "../window/Split";
import { PvTable } from "./PvTable";
import {
  searchStatus,
  storedRows,
  toPvRows,
  type PvRow,
  type SearchStatus,
} from "./pvFormat";
import { reviewChoiceStore } from "../../store/reviewChoiceStore";
import { createEngineErrorReporter, reviewSettingsFor, singleLineNote, toggleReview } from "./reviewLogic";
import { actionIcons, ReviewToolbar, type ToolbarAction } from "./ReviewToolbar";
import { useEngineProfileChoice } from "./useEngineProfileChoice";
import "./review.css";
import { callCommand } from "../../services/commandCall";
import { reviewText } from "../../messages/reviewText";

// The panel under the board while a record is edited: one engine reviewing the current position,
// its candidate lines, or the analysis stored for the node, and three record actions.

const GUIDE_URL = `${PRODUCT_SITE}/help/setup-guide/`;
const HOLD_EMPTY_MS = 600;

export function AnalysisOverwriteConfirmDialog(props: { open: boolean; onContinue(): void; onClose(): void }) {
  return (
    <ConfirmDialog
      open={props.open}
      title={reviewText.overwriteTitle}
      description={reviewText.overwriteText}
      confirmLabel={reviewText.continue}
      onConfirm={() => {
        props.onClose();
        props.onContinue();
      }}
      onCancel={props.onClose}
      testId="overwrite-dialog"
    />
  );
}

const commentLimits = () => ({ firstMin: 30, firstMax: 80, secondMin: 20, secondMax: 70 });

// One empty list for every render without rows: a fresh [] each time would be new rows to every
// memo and effect that follows them.
const NO_ROWS: PvRow[] = [];

// The rows the table gets, held over a short empty spell so that a new position does not blink.
// A pair with rows passes straight through, so the running status costs one render per change.
// Another record drops them at once: its positions never had the old record's candidates.
function useHeldRows(rows: PvRow[], status: SearchStatus | null, recordKey: string | null) {
  const lastWithRows = useRef<{ rows: PvRow[]; status: SearchStatus | null } | null>(null);
  const heldFor = useRef(recordKey);
  const [, setExpired] = useState(0);
  const empty = rows.length === 0;
  if (heldFor.current !== recordKey) {
    heldFor.current = recordKey;
    lastWithRows.current = null;
  }
  useEffect(() => {
    if (!empty) lastWithRows.current = { rows, status };
  });
  // The wait starts when the rows go and ends early when rows come back (the cleanup).
  useEffect(() => {
    if (!empty || lastWithRows.current === null) return;
    const timer = window.setTimeout(() => {
      lastWithRows.current = null;
      setExpired((count) => count + 1);
    }, HOLD_EMPTY_MS);
    return () => window.clearTimeout(timer);
  }, [empty]);
  if (!empty) return { rows, status };
  return lastWithRows.current ?? { rows, status };
}

export function ReviewPanel() {
  const review = useStore(appStore, selectReview);
  const sessionType = useStore(appStore, selectSessionType);
  const nodeId = useStore(appStore, selectCurrentNodeId);
  const recordKey = useStore(appStore, selectRecordKey);
  const analyses = useStore(appStore, selectNodeAnalyses);
  const thresholds = useStore(appStore, selectEvaluationThresholds);
  const lastMove = useStore(appStore, selectLastMove);
  const onMainline = useStore(appStore, selectIsOnMainline);
  const comment = useStore(appStore, selectCurrentComment);
  const confirmOverwrite = useStore(appStore, selectConfirmAnalysisOverwrite);
  const choice = useEngineProfileChoice();
  const { requestModeSwitch, controller } = useModeTransition();

  const [mode, setMode] = useState<"review" | null>(null);
  const { multiPv, thinkTimeMs, setMultiPv, setThinkTimeMs } = useStore(reviewChoiceStore);
  const [commentVisible, setCommentVisible] = useState(false);
  const [overwriteOpen, setOverwriteOpen] = useState(false);

  const running = isReviewActive(review);
  const phase = review?.phase ?? null;
  const thinking = phase !== null && typeof phase === "object" && "Thinking" in phase ? phase.Thinking : null;
  const gameEnd = lastMove && "GameEnd" in lastMove ? lastMove.GameEnd : null;

  useEffect(() => {
    if (running && mode !== "review") setMode("review");
    else if (!running && mode === "review") setMode(null);
  }, [running, mode]);

  // The engine the failing review ran, named in the message.
  const failingEngine = useRef<string | null>(null);
  failingEngine.current = review?.settings?.engine_profile || choice.selectedProfile || null;
  const [reportError] = useState(() =>
    createEngineErrorReporter((text) => {
      toastCatalog.analysis.engineError(text, failingEngine.current);
      log.error(`Engine review error: ${text}`);
    }),
  );
  useEffect(() => reportError(phase), [phase, reportError]);

  // The stored analysis of the current node, fetched only while no review runs.
  const stored = nodeId ? analyses[nodeId] : undefined;
  const [storedLines, setStoredLines] = useState<PvRow[]>(NO_ROWS);
  useEffect(() => {
    setStoredLines(NO_ROWS);
    if (running || !nodeId || !stored) return;
    let current = true;
    commands
      .getDisplayPvsForNode(nodeId)
      .then((answer) => {
        if (current && answer.status === "ok") setStoredLines(storedRows(answer.data, thresholds));
      })
      .catch(() => undefined);
    return () => {
      current = false;
    };
  }, [running, nodeId, stored, thresholds]);

  const liveRows = useMemo(() => (thinking ? toPvRows(thinking.display_pvs, thresholds) : NO_ROWS), [thinking, thresholds]);
  const now = useNow(thinking !== null);
  const liveStatus = thinking
    ? searchStatus(thinking.current_info, Math.max(0, thinking.started_at ? now - thinking.started_at : thinking.elapsed_ms))
    : null;
  const storedStatus =
    !thinking && stored && "Review" in stored && stored.Review.profile_name === choice.selectedProfile
      ? searchStatus(stored.Review.search_info, stored.Review.search_info.time)
      : null;
  const rows = running ? (liveRows.length > 0 ? liveRows : NO_ROWS) : storedLines;
  const statusKey = JSON.stringify(liveStatus ?? storedStatus);
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const status = useMemo(() => liveStatus ?? storedStatus, [statusKey]);
  const held = useHeldRows(rows, status, recordKey);

  const settingsNow = (): ReviewSettings | null => {
    const answer = reviewSettingsFor(choice.selectedProfile, choice.engineProfiles, thinkTimeMs, multiPv);
    if ("problem" in answer) {
      log.error(answer.problem);
      return null;
    }
    return answer.settings;
  };
  const start = async () => {
    const settings = settingsNow();
    if (!settings) return;
    await callCommand(() => commands.startReview(settings), "Failed to start review");
  };
  const stop = async () => {
    await callCommand(() => commands.stopReview(), "Failed to stop review");
  };
  const updateWhileRunning = (next: { thinkTimeMs?: number; multiPv?: number }) => {
    if (!running) return;
    const answer = reviewSettingsFor(choice.selectedProfile, choice.engineProfiles, next.thinkTimeMs ?? thinkTimeMs, next.multiPv ?? multiPv);
    if ("problem" in answer) return;
    void callCommand(() => commands.updateReviewSettings(answer.settings), "Failed to update review settings");
  };

  const paste = () => {
    log.trace("Paste clicked");
    void requestModeSwitch(() =>
      fileActions.guardedExecute(async () => {
        try {
          const answer = await commands.loadKifuFromClipboard();
          if (answer.status === "ok") {
            log.info(`Loaded kifu from clipboard: ${kifuFormatLabel(answer.data as KifuFormat)} format`);
            await toastLoaded(toastCatalog, answer.data as KifuFormat);
          } else {
            log.error(`Failed to load kifu from clipboard: ${JSON.stringify(answer.error)}`);
            toastCatalog.file.pasteFailed(answer.error);
          }
        } catch (error) {
          log.error(`Failed to load kifu from clipboard: ${errorText(error)}`);
          toastCatalog.file.pasteFailed(error);
        }
      }, reviewText.pasteAction),
    );
  };
  const toMainline = () => {
    recentBoardMove.clear();
    void callCommand(() => commands.returnToMainline(), "Return to mainline failed");
  };
  const mainlineDisabled = sessionType !== "KifuEdit" || onMainline;
  const actions: ToolbarAction[] = [
    {
      key: "mainline",
      label: reviewText.toMainline,
      icon: actionIcons.mainline,
      onClick: toMainline,
      disabled: mainlineDisabled,
      tooltip: mainlineDisabled && onMainline ? reviewText.onMainline : reviewText.backToMainline,
    },
    { key: "paste", label: reviewText.paste, icon: actionIcons.paste, onClick: paste },
    {
      key: "comment",
      label: reviewText.comment,
      icon: actionIcons.comment(commentVisible),
      onClick: () => setCommentVisible((shown) => !shown),
      dot: comment.trim() !== "",
    },
  ];

  const reviewing = mode === "review" && running;
  const table = (
    <PvTable
      pvLines={held.rows}
      isAnalyzing={running}
      statusMessage={phase === "Starting" ? reviewText.engineStarting : null}
      status={held.status}
      gameEndInfo={gameEnd}
      note={singleLineNote(choice.selectedProfile !== null ? choice.engineProfiles[choice.selectedProfile] : undefined, multiPv)}
    />
  );
  return (
    <section className="rv-panel" data-testid="review-panel" aria-label={reviewText.panel}>
      <ReviewToolbar
        isAnalyzing={reviewing}
        profileNames={choice.profileNames}
        selectedProfile={choice.selectedProfile}
        engineStatus={choice.engineStatus}
        multiPv={multiPv}
        thinkTimeMs={thinkTimeMs}
        isGameEnd={gameEnd !== null}
        actions={actions}
        onModeToggle={() =>
          void toggleReview({
            running,
            confirmOverwrite,
            hasAnalyses: Object.keys(analyses).length > 0,
            stop,
            start,
            askOverwrite: () => setOverwriteOpen(true),
          })
        }
        onProfileChange={choice.setSelectedProfile}
        onMultiPvChange={(count) => {
          setMultiPv(count);
          updateWhileRunning({ multiPv: count });
        }}
        onThinkTimeChange={(ms) => {
          setThinkTimeMs(ms);
          updateWhileRunning({ thinkTimeMs: ms });
        }}
        onOpenSettings={() => settingsDialogStore.getState().openSettings("engine")}
        onOpenGuide={() =>
          void openLink(GUIDE_URL, "the setup guide")
        }
      />
      <div className="rv-body">
        {commentVisible ? (
          <Split
            direction="horizontal"
            limits={commentLimits}
            initialSecondPercent={40}
            onDragged={() => undefined}
            first={table}
            second={<CommentEditor nodeId={sessionType === "KifuEdit" ? nodeId : null} comment={comment} send={sendComment} testId="current-comment" />}
            className="rv-split"
          />
        ) : (
          table
        )}
      </div>
      <AnalysisOverwriteConfirmDialog open={overwriteOpen} onContinue={() => void start()} onClose={() => setOverwriteOpen(false)} />
      <ModeTransitionConfirmDialog controller={controller} />
    </section>
  );
}
