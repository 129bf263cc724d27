import { useStore } from "zustand";
import { appStore } from "../../store/appStore";
import {
  selectEvaluationThresholds,
  selectSessionType,
  selectShowWinRateBar,
  selectWinRateConstant,
} from "../../store/selectors";
import { barShares, evaluationLabel, shareLabelShown, terminalLabel, winRateOf } from "../../board/evaluation";
import type { DisplayedEvaluation } from "../../board/engineLines";

export function WinRateBar({ senteWinRate, scoreLabel }: { senteWinRate: number; scoreLabel: string }) {
  const { left, right } = barShares(senteWinRate);
  return (
    <div className="win-rate-bar" data-testid="win-rate-bar" data-left={left}>
      <div className="win-rate-part win-rate-sente" style={{ width: `${left}%` }}>
        {shareLabelShown(left) && <span>{left}%</span>}
      </div>
      <div className="win-rate-part win-rate-gote" style={{ width: `${right}%` }}>
        {shareLabelShown(right) && <span>{right}%</span>}
      </div>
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
  const { score, terminal } = evaluation;
  const visible = (score || terminal) && show && sessionType !== "StartPositionEdit";
  return (
    <div className="win-rate-strip" data-testid="win-rate-strip">
      {visible ? (
        <WinRateBar
          senteWinRate={terminal ? (terminal.winner === "Black" ? 1 : 0) : winRateOf(score, constant)}
          scoreLabel={terminal ? terminalLabel(terminal) : evaluationLabel(score, thresholds)}
        />
      ) : (
        <div className="win-rate-empty" />
      )}
    </div>
  );
}
