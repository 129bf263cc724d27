import { type ReactNode, useEffect, useMemo, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { useStore } from "zustand";
import { commands, type ClockSnapshot, type Color, type GameEnd, type GameSessionSnapshot, type ImpasseCondition } from "../../generated/commands";
import { callCommand } from "../../services/commandCall";
import { appStore } from "../../store/appStore";
import { selectEvaluationThresholds, selectGame, selectMoveList } from "../../store/selectors";
import { toastCatalog } from "../../toast/catalog";
import { ConfirmDialog } from "../common/Dialog";
import { LineIcon } from "../common/LineIcon";
import { gameEndReasonText } from "../review/pvFormat";
import { PvTable } from "../review/PvTable";
import {
  cardPlacement,
  formatClock,
  gameControls,
  isStarting,
  moveNumber,
  sideLabelsOf,
  splitClock,
  statusLine,
  thinkingTable,
  TIME_UP_MARGIN_MS,
  turnOf,
} from "./gamePanelLogic";
import { gameEndStore } from "../../store/gameStores";
import "../review/review.css";
import "./game.css";
import { commonText } from "../../messages/commonText";
import { enemyTerritoryPieces, gameText, impassePoints, moveNumberText, sideCanDeclare } from "../../messages/gameText";

// The panel under the board while a game runs: its status and controls, both clocks with the move
// number, and the engines' thinking. Moves are made on the board; the game itself runs in the
// backend, and every control here is one command whose outcome the next snapshot shows.

const TICK_MS = 100;
const CARD_OPEN_MS = 700;
const CARD_CLOSE_MS = 300;

const EyeIcon = ({ hidden }: { hidden: boolean }) => (
  <LineIcon size={16}>
    {hidden ? (
      <path d="M10.7 5.1A10.7 10.7 0 0 1 22 12a13.2 13.2 0 0 1-1.7 2.7M14.1 14.2a3 3 0 0 1-4.2-4.2M17.5 17.5A10.7 10.7 0 0 1 2 12a13.2 13.2 0 0 1 4.5-5.5M2 2l20 20" />
    ) : (
      <>
        <path d="M2 12s3.6-7 10-7 10 7 10 7-3.6 7-10 7S2 12 2 12z" />
        <circle cx="12" cy="12" r="3" />
      </>
    )}
  </LineIcon>
);

// Each side's main plus byoyomi time, counted down here between the backend's reports.
function useShownClocks(clock: ClockSnapshot, frozen: boolean) {
  const reported = [clock.black_main_remaining, clock.black_byoyomi_remaining, clock.white_main_remaining, clock.white_byoyomi_remaining];
  const [shown, setShown] = useState({ Black: reported[0]! + reported[1]!, White: reported[2]! + reported[3]! });
  const key = reported.join(",");
  useEffect(() => {
    const [bm, bb, wm, wb] = key.split(",").map(Number);
    setShown({ Black: bm! + bb!, White: wm! + wb! });
  }, [key]);
  const running = frozen ? null : clock.running_for;
  useEffect(() => {
    if (running === null) return;
    // Down through zero into the margin the backend still grants; the reports then set it right.
    const timer = window.setInterval(() => setShown((s) => ({ ...s, [running]: Math.max(-TIME_UP_MARGIN_MS, s[running] - TICK_MS) })), TICK_MS);
    return () => window.clearInterval(timer);
  }, [running]);
  return shown;
}

function ConditionLine({ holds, children }: { holds: boolean; children: ReactNode }) {
  return (
    <div>
      <span className={holds ? "gp-holds" : "gp-fails"}>{holds ? "○" : "×"}</span>
      {children}
    </div>
  );
}

function ImpasseConditionView({ side, condition }: { side: string; condition: ImpasseCondition }) {
  return (
    <div className="gp-condition" data-testid="impasse-condition">
      <div className="gp-condition-title">
        {sideCanDeclare(side, condition.can_declare)}
      </div>
      <ConditionLine holds={condition.king_in_enemy_territory}>{gameText.kingInEnemyTerritory}</ConditionLine>
      <ConditionLine holds={condition.not_in_check}>{gameText.notInCheck}</ConditionLine>
      <ConditionLine holds={condition.piece_count >= condition.piece_count_required}>
        {enemyTerritoryPieces(condition.piece_count, condition.piece_count_required)}
      </ConditionLine>
      <ConditionLine holds={condition.points >= condition.points_required}>{impassePoints(condition.points, condition.points_required)}</ConditionLine>
    </div>
  );
}

// The card opens after a steady hover and closes a moment after the pointer leaves; the wrapper
// takes the hover of the disabled button too.
function DeclareButton({ game, disabled, onClick }: { game: GameSessionSnapshot; disabled: boolean; onClick(): void }) {
  const [open, setOpen] = useState(false);
  const anchor = useRef<HTMLSpanElement>(null);
  const timer = useRef<number | null>(null);
  const later = (next: boolean, ms: number) => {
    if (timer.current !== null) window.clearTimeout(timer.current);
    timer.current = window.setTimeout(() => {
      timer.current = null;
      setOpen(next);
    }, ms);
  };
  useEffect(() => () => void (timer.current !== null && window.clearTimeout(timer.current)), []);
  return (
    <span ref={anchor} className="gp-card-anchor" onPointerEnter={() => later(true, CARD_OPEN_MS)} onPointerLeave={() => later(false, CARD_CLOSE_MS)}>
      <button type="button" className="btn btn-outline btn-sm" disabled={disabled} onClick={onClick}>
        {gameText.declareWin}
      </button>
      {open &&
        anchor.current &&
        createPortal(
          <div
            className="gp-card"
            role="tooltip"
            data-testid="impasse-card"
            style={cardPlacement(anchor.current.getBoundingClientRect(), window.innerHeight, document.documentElement.clientWidth)}
            onPointerEnter={() => later(true, 0)}
            onPointerLeave={() => later(false, CARD_CLOSE_MS)}
          >
            <ImpasseConditionView side={commonText.black} condition={game.black_impasse} />
            <ImpasseConditionView side={commonText.white} condition={game.white_impasse} />
          </div>,
          document.body,
        )}
    </span>
  );
}

function SideClock(props: { color: Color; label: string; name: string | null; shownMs: number; byoyomiMs: number | null; unlimited: boolean; onTurn: boolean }) {
  const black = props.color === "Black";
  const split = splitClock(props.shownMs, props.byoyomiMs);
  return (
    <div className={`gp-side ${black ? "gp-side-black" : "gp-side-white"}`} data-testid={black ? "clock-black" : "clock-white"}>
      <div className="gp-side-name">
        <span>{black ? "☗" : "☖"}</span>
        <span>{props.label}</span>
        {props.name && (
          <span className="gp-player" title={props.name}>
            {props.name}
          </span>
        )}
      </div>
      <div className="gp-clock-line">
        <span className="gp-clock" data-testid="clock-time">
          {props.unlimited ? gameText.unlimited : formatClock(split.ms)}
        </span>
        {!props.unlimited && split.inByoyomi && <span className="gp-byoyomi">{gameText.byoyomi}</span>}
        {!props.unlimited && split.inMargin && (
          <span className="gp-margin" data-testid="clock-margin" title={gameText.timeUpMarginNote}>
            {gameText.margin}
          </span>
        )}
      </div>
      <div className="gp-turn-bar" data-on={props.onTurn ? "" : undefined} />
    </div>
  );
}

function ClockRow({ game, ply }: { game: GameSessionSnapshot; ply: number | null }) {
  const shown = useShownClocks(game.clock, game.game_end !== null);
  const control = game.config.time_control;
  const labels = sideLabelsOf(game.config.starting_position);
  const turn = turnOf(game);
  const moves = (
    <div className="gp-moves" data-testid="move-number">
      {moveNumberText(moveNumber(ply, game.moves_played))}
    </div>
  );
  if (!control) return <div className="gp-clocks gp-clocks-moves-only">{moves}</div>;
  const side = (color: Color) => (
    <SideClock
      color={color}
      label={color === "Black" ? labels.black : labels.white}
      name={(color === "Black" ? game.players.black.name : game.players.white.name) ?? null}
      shownMs={shown[color]}
      byoyomiMs={control.byoyomi_ms}
      unlimited={Boolean(color === "Black" ? control.black_unlimited : control.white_unlimited)}
      onTurn={turn === color}
    />
  );
  return (
    <div className="gp-clocks" data-testid="game-clocks">
      {side("Black")}
      {moves}
      {side("White")}
    </div>
  );
}

export function GamePanel() {
  const game = useStore(appStore, selectGame);
  if (!game) return null;
  return <GameView game={game} />;
}

function GameView({ game }: { game: GameSessionSnapshot }) {
  const ply = useStore(appStore, (s) => {
    const list = selectMoveList(s);
    return list ? (list.items[list.current_index]?.ply ?? null) : null;
  });
  const evalVisible = useStore(appStore, (s) => s.evalDisplayVisible);
  const thresholds = useStore(appStore, selectEvaluationThresholds);
  const [askResign, setAskResign] = useState(false);
  const [askAbort, setAskAbort] = useState(false);
  const recorded = useRef(false);
  const [recordedEnd, setRecordedEnd] = useState<GameEnd | null>(null);
  const record = (end: GameEnd) => {
    if (recorded.current) return false;
    recorded.current = true;
    setRecordedEnd(end);
    gameEndStore.getState().show(end);
    return true;
  };

  // The first end seen opens the end dialog; later changes of it do not reopen it.
  const gameEnd = game.game_end;
  useEffect(() => {
    if (gameEnd && record(gameEnd) && gameEnd.reason === "EngineFailed") toastCatalog.game.endedByEngineError();
    // `record` only reads refs and setters.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [gameEnd]);

  const controls = gameControls(game);
  const turn = turnOf(game);
  const starting = isStarting(game);
  const table = useMemo(() => thinkingTable(game, evalVisible, thresholds), [game, evalVisible, thresholds]);

  const takeBack = () =>
    void callCommand(() => commands.takeBack(2), "Failed to take back", { onFailure: toastCatalog.game.takeBackFailed }).then(
      (called) => called.ok && toastCatalog.game.tookBack(2),
    );
  const declare = () => {
    if (!turn) return;
    void callCommand(() => commands.declareWin(turn), "Failed to declare win", { onFailure: toastCatalog.game.declareWinFailed }).then(
      (called) => called.ok && toastCatalog.game.declaredWin(),
    );
  };
  const instantMove = () =>
    void callCommand(() => commands.instantMove(), "Failed to instant move", { onFailure: toastCatalog.game.instantMoveFailed });
  const resign = () => {
    setAskResign(false);
    if (!turn) return;
    void callCommand(() => commands.resign(turn), "Failed to resign", { onFailure: toastCatalog.game.resignFailed }).then(
      (called) => called.ok && toastCatalog.game.resigned(),
    );
  };
  const abort = async () => {
    setAskAbort(false);
    const called = await callCommand(() => commands.abortGame(), "Failed to abort", { onFailure: toastCatalog.game.abortFailed });
    if (!called.ok) return;
    toastCatalog.game.aborted(gameEndReasonText(called.data.reason));
    // The backend is back in record editing already; the end is shown all the same.
    record(called.data);
  };

  return (
    <section className="gp-panel" data-testid="game-panel" aria-label={gameText.panel}>
      <header className="gp-header">
        <span className="gp-status" data-testid="game-status">
          {statusLine(game, recordedEnd)}
        </span>
        <span className="gp-spacer" />
        <button type="button" className="btn btn-outline btn-sm" disabled={!controls.takeBack} onClick={takeBack}>
          {gameText.takeBack}
        </button>
        <DeclareButton game={game} disabled={!controls.declare} onClick={declare} />
        {controls.hasEngine && (
          <button type="button" className="btn btn-outline btn-sm" disabled={!controls.instantMove} onClick={instantMove}>
            {gameText.instantMove}
          </button>
        )}
        <button type="button" className="btn btn-destructive btn-sm" disabled={!controls.resign} onClick={() => setAskResign(true)}>
          {gameText.resign}
        </button>
        <button type="button" className="btn btn-default btn-sm" disabled={!controls.abort} onClick={() => setAskAbort(true)}>
          {gameText.abort}
        </button>
        {controls.hasEngine && (
          <button
            type="button"
            className="btn btn-ghost btn-sm gp-eye"
            title={evalVisible ? gameText.hideEvaluation : gameText.showEvaluation}
            aria-label={evalVisible ? gameText.hideEvaluation : gameText.showEvaluation}
            disabled={!controls.evalToggle}
            onClick={() => appStore.getState().setEvalDisplayVisible(!evalVisible)}
          >
            <EyeIcon hidden={!evalVisible} />
          </button>
        )}
      </header>
      {"Playing" in game.state && <ClockRow game={game} ply={ply} />}
      <div className="gp-body">
        {starting ? (
          <p className="gp-starting">{gameText.engineStarting}</p>
        ) : (
          <PvTable pvLines={table.rows} isAnalyzing={table.isAnalyzing} status={table.status} emptyMessage={table.emptyMessage} />
        )}
      </div>
      <>
        <ConfirmDialog
          open={askResign}
          title={gameText.resignQuestion}
          description={gameText.resignDescription}
          confirmLabel={gameText.resignConfirm}
          destructive
          onConfirm={resign}
          onCancel={() => setAskResign(false)}
          testId="resign-dialog"
        />
        <ConfirmDialog
          open={askAbort}
          title={gameText.abortQuestion}
          description={gameText.abortDescription}
          confirmLabel={gameText.abortConfirm}
          onConfirm={() => void abort()}
          onCancel={() => setAskAbort(false)}
          testId="abort-dialog"
        />
      </>
    </section>
  );
}
