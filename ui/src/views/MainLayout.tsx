import { useStore } from "zustand";
import { EngineStatusIndicator } from "../messages/EngineStatusIndicator";
import { engineStatusOf } from "../messages/errorText";
import { appStore } from "../store/appStore";
import {
  selectCurrentComment,
  selectFile,
  selectKifu,
  selectMoveList,
  selectSessionType,
} from "../store/selectors";
import type { SessionType } from "../generated/commands";
import { BoardArea } from "./board/BoardArea";

// The window's frame until the board, record and explorer screens take their places: the title bar
// and a summary of the state the store holds. Everything from records and engines is shown as text.

const sessionLabels: Record<SessionType, string> = {
  KifuEdit: "棋譜編集",
  StartPositionEdit: "局面編集",
  Analysis: "解析",
  Game: "対局",
};

function fileName(path: string | null | undefined): string {
  if (!path) return "無題";
  return path.split(/[\\/]/).at(-1) || path;
}

function TitleBar() {
  const file = useStore(appStore, selectFile);
  return (
    <header className="titlebar" data-testid="titlebar">
      <span className="titlebar-name">盤翠</span>
      <span className="titlebar-file">{fileName(file?.current)}</span>
    </header>
  );
}

function SessionSummary() {
  const sessionType = useStore(appStore, selectSessionType);
  const moveList = useStore(appStore, selectMoveList);
  const info = useStore(appStore, (s) => selectKifu(s)?.game_info ?? null);
  const comment = useStore(appStore, selectCurrentComment);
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
      <div className="read-only-text" data-testid="current-comment">{comment}</div>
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

export function MainLayout() {
  return (
    <div className="main-layout" data-testid="app-root">
      <TitleBar />
      <main className="main-body">
        <BoardArea />
        <SessionSummary />
        <EngineList />
      </main>
    </div>
  );
}
