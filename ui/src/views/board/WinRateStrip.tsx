import { useStore } from "zustand";
import { appStore } from "../../store/appStore";
import {
  selectEvaluationThresholds,
  selectIsFlipped,
  selectSessionType,
  selectShowWinRateBar,
  selectWinRateConstant,
} from "../../store/selectors";
import { barShares, evaluationLabel, shareLabelShown, terminalLabel, winRateOf } from "../../board/evaluation";
import type { DisplayedEvaluation } from "../../board/engineLines";

// Each part carries its side's mark, so the bar reads the same whichever way the board faces: the
// player at the bottom of the board has the left part (Black, or White on a flipped board).
export function WinRateBar({ senteWinRate, scoreLabel, flipped = false }: { senteWinRate: number; scoreLabel: string; flipped?: boolean }) {
  const { left: sente, right: gote } = barShares(senteWinRate);
  const part = (side: "sente" | "gote", position: "left" | "right") => {
    const share = side === "sente" ? sente : gote;
    const mark = side === "sente" ? "☗" : "☖";
    const text = position === "left" ? `${mark} ${share}%` : `${share}% ${mark}`;
    return (
      <div className={`win-rate-part win-rate-${side} win-rate-${position}`} style={{ width: `${share}%` }} data-testid={`win-rate-${side}`}>
        {shareLabelShown(share) ? <span>{text}</span> : share > 0 && <span className="win-rate-mark">{mark}</span>}
      </div>
    );
  };
  return (
    <div className="win-rate-bar" data-testid="win-rate-bar" data-left={flipped ? gote : sente}>
      {flipped ? part("gote", "left") : part("sente", "left")}
      {flipped ? part("sente", "right") : part("gote", "right")}
      <div className="win-rate-label" data-testid="win-rate-label">{scoreLabel}</div>
    </div>
  );
}

// Under the board: the bar when there is something to show, else an empty box of its height, so
// the board above never moves.
export function WinRateStrip({ evaluation }: { evaluation: DisplayedEvaluation }) {
  const show = useStore(appStore, selectShowWinRateBar);
  const sessionType = useStore(appStore, selectSessionType);
  const constant = useStore(appStore, selectWinRateConstant);
  const thresholds = useStore(appStore, selectEvaluationThresholds);
  const flipped = useStore(appStore, selectIsFlipped);
  const { score, terminal } = evaluation;
  const visible = (score || terminal) && show && sessionType !== "StartPositionEdit";
  return (
    <div className="win-rate-strip" data-testid="win-rate-strip">
      {visible ? (
        <WinRateBar
          senteWinRate={terminal ? (terminal.winner === "Black" ? 1 : 0) : winRateOf(score, constant)}
          scoreLabel={terminal ? terminalLabel(terminal) : evaluationLabel(score, thresholds)}
          flipped={flipped}
        />
      ) : (
        <div className="win-rate-empty" />
      )}
    </div>
  );
}
