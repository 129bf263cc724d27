import { useStore } from "zustand";
import { EngineStatusIndicator } from "../messages/EngineStatusIndicator";
import { engineStatusOf } from "../messages/errorText";
import { appStore } from "../store/appStore";
import {
  selectBoardPaneSplitRatio,
  selectCurrentComment,
  selectCurrentNodeId,
  selectKifu,
  selectMoveList,
  selectSessionType,
  selectSidebarRatio,
} from "../store/selectors";
import { commands, type SessionType } from "../generated/commands";
import { useRef } from "react";
import { horizontalLimits, initialPercent, verticalLimits } from "./window/splitLimits";
import { Split } from "./window/Split";
import { TitleBar } from "./window/TitleBar";
import { CommentEditor, sendComment } from "./kifu/CommentEditor";
import { KifuSidebar } from "./kifu/KifuSidebar";
import { useRecordNavigation } from "./window/useRecordNavigation";
import { BoardArea } from "./board/BoardArea";
import { recentBoardMove } from "../board/sounds";
import { StartPositionEditPanel } from "./start-position/StartPositionEditPanel";
import { ReviewPanel } from "./review/ReviewPanel";
import { AnalysisProgressPanel } from "./analysis/AnalysisProgressPanel";
import { GamePanel } from "./game/GamePanel";

// Stepping through the record is navigation, not a move made on the board: it must not sound.
const clearRecentBoardMove = () => recentBoardMove.clear();

// The window: the title bar over the board pane and the record sidebar. The board pane holds the
// board on top and the active session's panel below; both splits are dragged and remembered.
// Record editing has the review panel, with the comment editor; until the analysis and game
// sessions have their own panels, a summary of the state stands in for them.

const sessionLabels: Record<SessionType, string> = {
  KifuEdit: "棋譜編集",
  StartPositionEdit: "局面編集",
  Analysis: "解析",
  Game: "対局",
};

function SessionSummary() {
  const sessionType = useStore(appStore, selectSessionType);
  const moveList = useStore(appStore, selectMoveList);
  const info = useStore(appStore, (s) => selectKifu(s)?.game_info ?? null);
  const comment = useStore(appStore, selectCurrentComment);
  const nodeId = useStore(appStore, selectCurrentNodeId);
  return (
    <section className="panel" aria-labelledby="session-heading">
      <h2 id="session-heading" className="panel-header">
        {sessionType ? sessionLabels[sessionType] : "セッションなし"}
      </h2>
      <dl className="summary">
        <dt>手数</dt>
        <dd className="tabular" data-testid="ply">{moveList?.current_index ?? 0}</dd>
        <dt>先手</dt>
        <dd>{info?.black_player || "—"}</dd>
        <dt>後手</dt>
        <dd>{info?.white_player || "—"}</dd>
      </dl>
      <h3 className="summary-heading">コメント</h3>
      <div className="summary-comment">
        {/* Comments are edited in a kifu-edit session only, as in the review panel. */}
        <CommentEditor
          nodeId={sessionType === "KifuEdit" ? nodeId : null}
          comment={comment}
          send={sendComment}
          testId="current-comment"
        />
      </div>
    </section>
  );
}

function EngineList() {
  const profiles = useStore(appStore, (s) => s.snapshot?.engine_profiles?.profiles);
  return (
    <section className="panel" aria-labelledby="engines-heading">
      <h2 id="engines-heading" className="panel-header">エンジン</h2>
      <ul className="engine-list">
        {(profiles ?? []).map((profile) => (
          <li key={profile.id}>
            <span>{profile.name}</span>
            <EngineStatusIndicator status={engineStatusOf(profile.info, profile.builtin)} />
          </li>
        ))}
      </ul>
    </section>
  );
}

// Under the board: the panel of the active session; the sessions without a screen of their own yet
// keep the summary.
function SessionPanel() {
  const sessionType = useStore(appStore, selectSessionType);
  if (sessionType === "StartPositionEdit") return <StartPositionEditPanel />;
  if (sessionType === "Analysis") return <AnalysisProgressPanel />;
  if (sessionType === "KifuEdit") return <ReviewPanel />;
  if (sessionType === "Game") return <GamePanel />;
  return (
    <div className="session-stand-in">
      <SessionSummary />
      <EngineList />
    </div>
  );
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

function BoardPane() {
  // The stored ratio matters only when the layout is made.
  const initial = useRef(initialPercent(selectBoardPaneSplitRatio(appStore.getState()))).current;
  return (
    <Split
      direction="vertical"
      limits={verticalLimits}
      initialSecondPercent={initial}
      onDragged={(percent) => storeRatio("board_pane_split_ratio", percent)}
      first={<BoardSlot />}
      second={<SessionPanel />}
      secondClassName="session-panel"
      testId="board-pane"
    />
  );
}

export function MainLayout() {
  useRecordNavigation(clearRecentBoardMove);
  const initial = useRef(initialPercent(selectSidebarRatio(appStore.getState()))).current;
  return (
    <div className="main-layout" data-testid="app-root">
      <TitleBar />
      <Split
        direction="horizontal"
        limits={horizontalLimits}
        initialSecondPercent={initial}
        onDragged={(percent) => storeRatio("sidebar_ratio", percent)}
        first={<BoardPane />}
        second={<KifuSidebar />}
        className="main-body"
        testId="main-split"
      />
    </div>
  );
}
