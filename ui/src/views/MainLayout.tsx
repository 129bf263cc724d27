import { useStore } from "zustand";
import { appStore } from "../store/appStore";
import { selectBoardPaneSplitRatio, selectSessionType, selectSidebarRatio } from "../store/selectors";
import { commands } from "../generated/commands";
import { useRef } from "react";
import { horizontalLimits, initialPercent, verticalLimits } from "./window/splitLimits";
import { Split } from "./window/Split";
import { TitleBar } from "./window/TitleBar";
import { KifuSidebar } from "./kifu/KifuSidebar";
import { useRecordNavigation } from "./window/useRecordNavigation";
import { useFirstFrameDrawn } from "./window/useFirstFrameDrawn";
import { BoardArea } from "./board/BoardArea";
import { recentBoardMove } from "../board/sounds";
import { ReviewPanel } from "./review/ReviewPanel";
import { LaterAnalysisProgressPanel, LaterGamePanel, LaterStartPositionEditPanel } from "./laterViews";

// Stepping through the record is navigation, not a move made on the board: it must not sound.
const clearRecentBoardMove = () => recentBoardMove.clear();

// The window: the title bar over the board pane and the record sidebar. The board pane holds the
// board on top and the active session's panel below; both splits are dragged and remembered.
// Each session has its own panel there; before the first snapshot names one, the place stays empty.

// Under the board: the panel of the active session.
function SessionPanel() {
  const sessionType = useStore(appStore, selectSessionType);
  if (sessionType === "StartPositionEdit") return <LaterStartPositionEditPanel />;
  if (sessionType === "Analysis") return <LaterAnalysisProgressPanel />;
  if (sessionType === "KifuEdit") return <ReviewPanel />;
  if (sessionType === "Game") return <LaterGamePanel />;
  return null;
}

// The board's place: the board view fills it.
function BoardSlot() {
  return (
    <div className="board-slot" data-slot="board-area">
      <BoardArea />
    </div>
  );
}

function storeRatio(key: "sidebar_ratio" | "board_pane_split_ratio", percent: number) {
  const ratio = percent / 100;
  if (!Number.isFinite(ratio)) return;
  appStore.getState().updateLayoutPrefs({ [key]: ratio });
  void (key === "sidebar_ratio" ? commands.updateSidebarRatio(ratio) : commands.updateBoardPaneSplitRatio(ratio));
}

function BoardPane({ panelsShown }: { panelsShown: boolean }) {
  // The stored ratio matters only when the layout is made.
  const initial = useRef(initialPercent(selectBoardPaneSplitRatio(appStore.getState()))).current;
  return (
    <Split
      direction="vertical"
      limits={verticalLimits}
      initialSecondPercent={initial}
      onDragged={(percent) => storeRatio("board_pane_split_ratio", percent)}
      first={<BoardSlot />}
      second={panelsShown ? <SessionPanel /> : null}
      secondClassName="session-panel"
      testId="board-pane"
    />
  );
}

export function MainLayout() {
  useRecordNavigation(clearRecentBoardMove);
  // The board and the window's frame first; the panels in the next task, once those are drawn.
  const panelsShown = useFirstFrameDrawn();
  const initial = useRef(initialPercent(selectSidebarRatio(appStore.getState()))).current;
  return (
    <div className="main-layout" data-testid="app-root">
      <TitleBar />
      <Split
        direction="horizontal"
        limits={horizontalLimits}
        initialSecondPercent={initial}
        onDragged={(percent) => storeRatio("sidebar_ratio", percent)}
        first={<BoardPane panelsShown={panelsShown} />}
        second={panelsShown ? <KifuSidebar /> : null}
        className="main-body"
        testId="main-split"
      />
    </div>
  );
}
