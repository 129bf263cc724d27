import { useEffect, useMemo, useRef, useState } from "react";
import { useStore } from "zustand";
import { commands, type DisplayPv } from "../../generated/commands";
import { appStore } from "../../store/appStore";
import {
  selectAnalysis,
  selectGame,
  selectNodeAnalyses,
  selectRecordKey,
  selectReview,
  selectSessionType,
} from "../../store/selectors";
import {
  createHold,
  createThrottle,
  evaluationOfLines,
  gameEvaluation,
  isAnalyzing as isAnalyzingOf,
  liveLines as liveLinesOf,
  noEvaluation,
  storedLines as storedLinesOf,
  type DisplayedEvaluation,
  type Timers,
} from "../../board/engineLines";

const browserTimers: Timers = {
  now: () => performance.now(),
  setTimeout: (task, ms) => window.setTimeout(task, ms),
  clearTimeout: (handle) => window.clearTimeout(handle as number),
};

// The engine lines for the current node: live (unthrottled here), stored, and whether an engine runs.
export function useNodeDisplayPvs(currentNodeId: string | null) {
  const review = useStore(appStore, selectReview);
  const analysis = useStore(appStore, selectAnalysis);
  const analyses = useStore(appStore, selectNodeAnalyses);
  const running = isAnalyzingOf(review, analysis);
  const live = useMemo(() => liveLinesOf(review, analysis, currentNodeId), [review, analysis, currentNodeId]);
  const entry = currentNodeId ? analyses[currentNodeId] : undefined;
  const [stored, setStored] = useState<{ node: string; lines: DisplayPv[] | null } | null>(null);
  useEffect(() => {
    setStored(null);
    if (running || !currentNodeId || !entry) return;
    let current = true;
    commands
      .getDisplayPvsForNode(currentNodeId)
      .then((answer) => {
        if (current && answer.status === "ok") setStored({ node: currentNodeId, lines: storedLinesOf(answer.data) });
      })
      .catch(() => {});
    return () => {
      current = false;
    };
  }, [running, currentNodeId, entry]);
  const storedDisplayPvs = stored && stored.node === currentNodeId && !running ? stored.lines : null;
  return { liveDisplayPvs: live, storedDisplayPvs, isAnalyzing: running };
}

// The live lines at most once per 400 ms; a change of node is taken at once.
export function useThrottledLines(lines: DisplayPv[] | null, nodeId: string | null): DisplayPv[] | null {
  const [shown, setShown] = useState(lines);
  const throttle = useMemo(() => createThrottle<DisplayPv[] | null>(400, browserTimers, setShown), []);
  const lastNode = useRef(nodeId);
  useEffect(() => {
    if (lastNode.current !== nodeId) {
      lastNode.current = nodeId;
      throttle.reset(lines);
    } else throttle.push(lines);
  }, [lines, nodeId, throttle]);
  useEffect(() => () => throttle.cancel(), [throttle]);
  return shown;
}

// The evaluation under the board, with the 600 ms hold over empty reports.
export function useDisplayedEvaluation(lines: ReturnType<typeof useNodeDisplayPvs>): DisplayedEvaluation {
  const sessionType = useStore(appStore, selectSessionType);
  const game = useStore(appStore, selectGame);
  const visible = useStore(appStore, (s) => s.evalDisplayVisible);
  const { liveDisplayPvs, storedDisplayPvs, isAnalyzing } = lines;
  const result = useMemo(() => {
    if (sessionType === "Game") return game ? gameEvaluation(game, visible) : noEvaluation;
    return evaluationOfLines(isAnalyzing ? liveDisplayPvs : storedDisplayPvs);
  }, [sessionType, game, visible, isAnalyzing, liveDisplayPvs, storedDisplayPvs]);
  const recordKey = useStore(appStore, selectRecordKey);
  const [shown, setShown] = useState<DisplayedEvaluation>(result);
  const hold = useMemo(() => createHold(600, browserTimers, setShown), []);
  const heldFor = useRef(recordKey);
  const key = `${result.score?.join() ?? ""}|${result.terminal ? JSON.stringify(result.terminal) : ""}`;
  useEffect(() => {
    if (heldFor.current === recordKey) return hold.push(result);
    heldFor.current = recordKey;
    hold.reset(result);
  }, [key, recordKey]); // eslint-disable-line react-hooks/exhaustive-deps
  useEffect(() => () => hold.cancel(), [hold]);
  return shown;
}
