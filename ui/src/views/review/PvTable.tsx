import { useLayoutEffect, useRef, useState } from "react";
import type { GameEnd } from "../../generated/commands";
import { alignLines, gameEndReasonText, plainLine, type PvRow, type SearchStatus } from "./pvFormat";
import { searchStatusText } from "../../messages/evaluationText";
import { gameEndLine, reviewText } from "../../messages/reviewText";
import { commonText } from "../../messages/commonText";

// The candidate lines of an engine: rank, move, evaluation and the line, with the search status
// in the header. The lines are aligned across rows; a cut line shows itself whole on hover.

function scoreSide(row: PvRow): "sente" | "gote" | null {
  if (row.terminal) return row.terminal.winner === "Black" ? "sente" : "gote";
  if (row.score.includes(commonText.black)) return "sente";
  if (row.score.includes(commonText.white)) return "gote";
  return null;
}

// The title only when the text does not fit: a line shown whole needs no hover.
function LineCell({ text, plain }: { text: string; plain: string }) {
  const cell = useRef<HTMLTableCellElement>(null);
  const [cut, setCut] = useState(false);
  useLayoutEffect(() => {
    const element = cell.current;
    if (!element) return;
    const measure = () => setCut(element.scrollWidth > element.clientWidth);
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, [text]);
  return (
    <td ref={cell} className="pv-line" title={cut ? plain : undefined}>
      {text}
    </td>
  );
}

export function emptyTableMessage(rows: number, gameEndInfo: GameEnd | null, statusMessage: string | null, isAnalyzing: boolean, emptyMessage?: string): string | null {
  if (rows > 0) return null;
  if (gameEndInfo) return gameEndLine(gameEndReasonText(gameEndInfo.reason));
  if (statusMessage) return statusMessage;
  if (!isAnalyzing) return emptyMessage ?? reviewText.noLinesYet;
  return null;
}

export function PvTable(props: {
  pvLines: PvRow[];
  isAnalyzing: boolean;
  statusMessage?: string | null;
  status?: SearchStatus | null;
  gameEndInfo?: GameEnd | null;
  emptyMessage?: string;
  // A remark under the lines, such as why there is only one.
  note?: string | null;
}) {
  const aligned = alignLines(props.pvLines);
  const message = emptyTableMessage(
    props.pvLines.length,
    props.gameEndInfo ?? null,
    props.statusMessage ?? null,
    props.isAnalyzing,
    props.emptyMessage,
  );
  return (
    <div className="pv-table" data-scroll-navigation-ignore="" data-testid="pv-table">
      <table>
        <colgroup>
          {/* A ponder row's mark ("☖先読") needs more than a number does. */}
          <col style={{ width: props.pvLines.some((row) => row.isPonder) ? 56 : 32 }} />
          <col style={{ width: 80 }} />
          <col style={{ width: 112 }} />
          <col />
        </colgroup>
        <thead>
          <tr>
            <th>#</th>
            <th>{reviewText.move}</th>
            <th>{reviewText.evaluation}</th>
            <th>
              <span className="pv-head-line">
                <span className="pv-head-label">{reviewText.line}</span>
                {props.status && (
                  <span className="pv-status" data-testid="pv-status">
                    {searchStatusText(props.status)}
                  </span>
                )}
              </span>
            </th>
          </tr>
        </thead>
        <tbody>
          {props.pvLines.map((row, index) => (
            <tr key={row.rankLabel ?? row.rank} data-testid="pv-row">
              <td className="pv-rank">
                {row.rankLabel ?? row.rank}
                {row.isPonder && (
                  <span className="pv-ponder" title={reviewText.ponderTitle}>
                    {reviewText.ponder}
                  </span>
                )}
              </td>
              <td className="pv-move">{row.move}</td>
              <td className="pv-score" data-side={scoreSide(row) ?? undefined}>
                {row.score}
              </td>
              <LineCell text={aligned[index]!} plain={plainLine(row)} />
            </tr>
          ))}
        </tbody>
      </table>
      {message !== null && (
        <div className="pv-message" data-testid="pv-message">
          {message}
        </div>
      )}
      {props.note && (
        <div className="pv-note" data-testid="pv-note">
          {props.note}
        </div>
      )}
    </div>
  );
}
