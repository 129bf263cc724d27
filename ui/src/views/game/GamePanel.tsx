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
  TIME_UP_MARGIN_NOTE,
  turnOf,
} from "./gamePanelLogic";
import { gameEndStore } from "./gameStores";
import "../review/review.css";
import "./game.css";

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
        {side}: {condition.can_declare ? "宣言可" : "宣言不可"}
      </div>
      <ConditionLine holds={condition.king_in_enemy_territory}> 玉が敵陣内</ConditionLine>
      <ConditionLine holds={condition.not_in_check}> 王手ではない</ConditionLine>
      <ConditionLine holds={condition.piece_count >= condition.piece_count_required}>
        {` 敵陣の駒: ${condition.piece_count}枚 (${condition.piece_count_required}枚以上)`}
      </ConditionLine>
      <ConditionLine holds={condition.points >= condition.points_required}>{` 点数: ${condition.points}点 (${condition.points_required}点以上)`}</ConditionLine>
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
        入玉宣言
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
            <ImpasseConditionView side="先手" condition={game.black_impasse} />
            <ImpasseConditionView side="後手" condition={game.white_impasse} />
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
          {props.unlimited ? "無制限" : formatClock(split.ms)}
        </span>
        {!props.unlimited && split.inByoyomi && <span className="gp-byoyomi">秒読み</span>}
        {!props.unlimited && split.inMargin && (
          <span className="gp-margin" data-testid="clock-margin" title={TIME_UP_MARGIN_NOTE}>
            猶予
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
      {moveNumber(ply, game.moves_played)}手目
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
    <section className="gp-panel" data-testid="game-panel" aria-label="対局">
      <header className="gp-header">
        <span className="gp-status" data-testid="game-status">
          {statusLine(game, recordedEnd)}
        </span>
        <span className="gp-spacer" />
        <button type="button" className="btn btn-outline btn-sm" disabled={!controls.takeBack} onClick={takeBack}>
          待った
        </button>
        <DeclareButton game={game} disabled={!controls.declare} onClick={declare} />
        {controls.hasEngine && (
          <button type="button" className="btn btn-outline btn-sm" disabled={!controls.instantMove} onClick={instantMove}>
            即指し
          </button>
        )}
        <button type="button" className="btn btn-destructive btn-sm" disabled={!controls.resign} onClick={() => setAskResign(true)}>
          投了
        </button>
        <button type="button" className="btn btn-default btn-sm" disabled={!controls.abort} onClick={() => setAskAbort(true)}>
          中断
        </button>
        {controls.hasEngine && (
          <button
            type="button"
            className="btn btn-ghost btn-sm gp-eye"
            title={evalVisible ? "評価値を隠す" : "評価値を表示"}
            aria-label={evalVisible ? "評価値を隠す" : "評価値を表示"}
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
          <p className="gp-starting">エンジン起動中...</p>
        ) : (
          <PvTable pvLines={table.rows} isAnalyzing={table.isAnalyzing} status={table.status} emptyMessage={table.emptyMessage} />
        )}
      </div>
      <>
        <ConfirmDialog
          open={askResign}
          title="投了しますか？"
          description="投了すると対局は終了します。"
          confirmLabel="投了する"
          destructive
          onConfirm={resign}
          onCancel={() => setAskResign(false)}
          testId="resign-dialog"
        />
        <ConfirmDialog
          open={askAbort}
          title="対局を中断しますか？"
          description="中断すると対局は終了します。"
          confirmLabel="中断する"
          onConfirm={() => void abort()}
          onCancel={() => setAskAbort(false)}
          testId="abort-dialog"
        />
      </>
    </section>
  );
}
