import { useStore } from "zustand";
import { appStore } from "../../store/appStore";
import { selectCurrentNodeId } from "../../store/selectors";
import { backgroundUrl } from "../../board/images";
import { BoardView } from "./BoardView";
import { WinRateStrip } from "./WinRateStrip";
import { useDisplayedEvaluation, useNodeDisplayPvs, useThrottledLines } from "./useEngineLines";
import { usePieceSounds } from "./usePieceSounds";
import { useArtReady } from "./useArtReady";
import "./board.css";

// The board pane: the background, the board drawing taking what height is left, and the win-rate
// strip under it.
export function BoardArea() {
  usePieceSounds();
  const nodeId = useStore(appStore, selectCurrentNodeId);
  const lines = useNodeDisplayPvs(nodeId);
  const throttled = useThrottledLines(lines.liveDisplayPvs, nodeId);
  const evaluation = useDisplayedEvaluation(lines);
  const artReady = useArtReady();
  return (
    <div className="board-area" data-testid="board-area" style={artReady ? { backgroundImage: `url("${backgroundUrl}")` } : undefined}>
      {artReady ? (
        <BoardView liveLines={throttled} storedLines={lines.storedDisplayPvs} isAnalyzing={lines.isAnalyzing} />
      ) : (
        <div className="board-view" />
      )}
      <WinRateStrip evaluation={evaluation} />
    </div>
  );
}
