import { useLayoutEffect, useRef, useState } from "react";
import type { GameEnd } from "../../generated/commands";
import { alignLines, gameEndReasonText, plainLine, statusText, type PvRow, type SearchStatus } from "./pvFormat";

// The candidate lines of an engine: rank, move, evaluation and the line, with the search status
// in the header. The lines are aligned across rows; a cut line shows itself whole on hover.

function scoreSide(row: PvRow): "sente" | "gote" | null {
  if (row.terminal) return row.terminal.winner === "Black" ? "sente" : "gote";
  if (row.score.includes("先手")) return "sente";
  if (row.score.includes("後手")) return "gote";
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
  if (gameEndInfo) return `終局（${gameEndReasonText(gameEndInfo.reason)}）`;
  if (statusMessage) return statusMessage;
  if (!isAnalyzing) return emptyMessage ?? "読み筋はまだありません";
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
            <th>指し手</th>
            <th>評価値</th>
            <th>
              <span className="pv-head-line">
                <span className="pv-head-label">読み筋</span>
                {props.status && (
                  <span className="pv-status" data-testid="pv-status">
                    {statusText(props.status)}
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
                  <span className="pv-ponder" title="先読み (Ponder) 思考の結果">
                    先読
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
