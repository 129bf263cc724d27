import { useLayoutEffect, useMemo, useRef, useState } from "react";
import { useStore } from "zustand";
import { evaluationLabelFromParts, terminalLabel } from "../../board/evaluation";
import { appStore } from "../../store/appStore";
import { selectEvaluationThresholds, selectSessionType, type EvaluationThresholds } from "../../store/selectors";
import {
  GRAPH_LIMIT,
  gameKey,
  graphRows,
  indexAtX,
  isolatedPoints,
  profileColour,
  readEvaluation,
  reviewKey,
  reviewSeriesOrder,
  xDomainMax,
  xTicks,
  yTickLabel,
  yTicks,
  type Analyses,
  type GraphRow,
  type LinePoint,
  type Reading,
} from "./graphData";
import { kifuText } from "../../messages/kifuText";
import { moveNumberText } from "../../messages/gameText";

// The evaluations stored on the current line, drawn as our own SVG chart: one line per review
// profile (the current one opaque and on top) and a black and a white line per stretch of game
// analyses. A vertical line marks the current position; the pointer shows a point's evaluation
// and a click moves there.

const Y_AXIS_WIDTH = 35;
const MARGIN = { top: 20, left: 10, right: 10, bottom: 0 };
const X_AXIS_HEIGHT = 18;
const MIN_LABEL_GAP = 22;
export interface EvaluationGraphProps {
  points: readonly LinePoint[];
  analyses: Analyses;
  currentProfile: string | null;
  colours: ReadonlyMap<string, string>;
  currentIndex: number;
  onPointClick?(index: number, nodeId: string): void;
}

type Series = { key: string; colour: string; opacity: number; width: number; bridged: boolean };

function readingText(reading: Reading | null, t: EvaluationThresholds): string {
  if (!reading) return "-";
  if (reading.kind === "terminal") return terminalLabel(reading.terminal);
  const value = reading.mate ? (reading.value > 0 ? GRAPH_LIMIT : -GRAPH_LIMIT) : reading.value;
  return evaluationLabelFromParts(value, reading.mate, reading.mateLength, t);
}

function Tooltip({ row, analyses, colours, thresholds }: { row: GraphRow; analyses: Analyses; colours: ReadonlyMap<string, string>; thresholds: EvaluationThresholds }) {
  const analysis = analyses[row.nodeId];
  if (!analysis) return null;
  if ("Review" in analysis) {
    const colour = profileColour(colours, analysis.Review.profile_name);
    return (
      <>
        <div>{moveNumberText(row.ply)}</div>
        <div style={{ color: colour }}>{analysis.Review.profile_name}</div>
        <div style={{ color: colour }}>{readingText(readEvaluation(analysis.Review.search_info), thresholds)}</div>
      </>
    );
  }
  const { black, white } = analysis.Game;
  return (
    <>
      <div>{moveNumberText(row.ply)}</div>
      {black && (
        <div className="graph-tooltip-sente">
          <div>☗ {black.profile_name}</div>
          <div>{readingText(readEvaluation(black.search_info), thresholds)}</div>
        </div>
      )}
      {white && (
        <div className="graph-tooltip-gote">
          <div>☖ {white.profile_name}</div>
          <div>{readingText(readEvaluation(white.search_info), thresholds)}</div>
        </div>
      )}
    </>
  );
}

export function EvaluationGraph(props: EvaluationGraphProps) {
  const sessionType = useStore(appStore, selectSessionType);
  const evalVisible = useStore(appStore, (s) => s.evalDisplayVisible);
  if (props.points.length === 0) return <div className="kifu-empty">{kifuText.openRecord}</div>;
  if (sessionType === "Game" && !evalVisible) return <div className="kifu-empty">{kifuText.hiddenEvaluation}</div>;
  return <Chart {...props} />;
}

function Chart({ points, analyses, currentProfile, colours, currentIndex, onPointClick }: EvaluationGraphProps) {
  const thresholds = useStore(appStore, selectEvaluationThresholds);
  const panel = useRef<HTMLDivElement>(null);
  const [size, setSize] = useState({ width: 0, height: 0 });
  const [hover, setHover] = useState<number | null>(null);
  useLayoutEffect(() => {
    const element = panel.current;
    if (!element) return;
    const measure = () => setSize({ width: element.clientWidth, height: element.clientHeight });
    measure();
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(measure);
    observer?.observe(element);
    return () => observer?.disconnect();
  }, []);

  const { rows, profiles, ranges } = useMemo(() => graphRows(points, analyses), [points, analyses]);
  const series: Series[] = useMemo(() => {
    const list: Series[] = reviewSeriesOrder(profiles, currentProfile).map((profile) => {
      const current = profile === currentProfile;
      return { key: reviewKey(profile), colour: profileColour(colours, profile), opacity: current ? 1 : 0.3, width: current ? 1.5 : 1, bridged: false };
    });
    ranges.forEach((_, r) => {
      list.push({ key: gameKey(r, "black"), colour: "var(--turn-sente)", opacity: 1, width: 1.5, bridged: true });
      list.push({ key: gameKey(r, "white"), colour: "var(--turn-gote)", opacity: 1, width: 1.5, bridged: true });
    });
    return list;
  }, [profiles, ranges, currentProfile, colours]);

  const chartWidth = 0.98 * size.width;
  const chartHeight = 0.9 * size.height;
  const plotLeft = MARGIN.left + Y_AXIS_WIDTH;
  const plotRight = chartWidth - MARGIN.right;
  const plotTop = MARGIN.top;
  const plotBottom = chartHeight - MARGIN.bottom - X_AXIS_HEIGHT;
  const plotWidth = Math.max(0, plotRight - plotLeft);
  const plotHeight = Math.max(0, plotBottom - plotTop);
  const maxX = xDomainMax(points.length);
  const sx = (i: number) => plotLeft + (i / maxX) * plotWidth;
  const sy = (v: number) => plotTop + ((GRAPH_LIMIT - v) / (2 * GRAPH_LIMIT)) * plotHeight;

  const indexAt = (clientX: number) => {
    const box = panel.current?.getBoundingClientRect();
    if (!box) return null;
    return indexAtX(clientX - box.left - plotLeft, size.width, points.length);
  };

  const drawn = size.width > 0 && size.height > 0;
  const hoveredRow = hover !== null ? rows[hover] : undefined;
  return (
    <div ref={panel} className="graph-panel" data-testid="evaluation-graph">
      {profiles.length === 0 && ranges.length === 0 && (
        <div className="graph-empty-note" data-testid="graph-empty-note">
          <span>{kifuText.emptyGraph}</span>
        </div>
      )}
      {drawn && (
        <svg
          className="graph-chart"
          width={chartWidth}
          height={chartHeight}
          style={{ top: (size.height - chartHeight) / 2 }}
          data-clickable={onPointClick ? "" : undefined}
          onPointerMove={(event) => setHover(indexAt(event.clientX))}
          onPointerLeave={() => setHover(null)}
          onClick={(event) => {
            if (!onPointClick) return;
            const index = indexAt(event.clientX);
            if (index !== null && points[index]) onPointClick(index, points[index].nodeId);
          }}
        >
          {yTicks.map((tick) => (
            <g key={tick}>
              <line className="graph-grid" x1={plotLeft} x2={plotRight} y1={sy(tick)} y2={sy(tick)} />
              <text className="graph-label" x={plotLeft - 4} y={sy(tick)} textAnchor="end" dominantBaseline="middle">
                {yTickLabel(tick)}
              </text>
            </g>
          ))}
          {xTicks(points.length, plotWidth)
            // A round tick just before the last one would print over it ("100104"): the last wins.
            .filter((tick, i, ticks) => i === ticks.length - 1 || sx(ticks[ticks.length - 1]) - sx(tick) >= MIN_LABEL_GAP)
            .map((tick) => (
              <text key={tick} className="graph-label" x={sx(tick)} y={plotBottom + 13} textAnchor="middle">
                {tick}
              </text>
            ))}
          <line className="graph-zero" x1={plotLeft} x2={plotRight} y1={sy(0)} y2={sy(0)} />
          <line className="graph-current" x1={sx(currentIndex)} x2={sx(currentIndex)} y1={plotTop} y2={plotBottom} data-testid="graph-current" />
          {series.map((s) => {
            const values = rows.map((row) => row.values[s.key] ?? null);
            let d = "";
            let pen = false;
            values.forEach((v, i) => {
              if (v === null) {
                if (!s.bridged) pen = false;
                return;
              }
              d += `${pen ? "L" : "M"}${sx(i)} ${sy(v)}`;
              pen = true;
            });
            const present = values.flatMap((v, i) => (v === null ? [] : [i]));
            const dotted = s.bridged ? values.map((_, i) => i === present[0] || i === present.at(-1)) : isolatedPoints(values);
            return (
              <g key={s.key} data-series={s.key} opacity={s.opacity}>
                <path d={d} fill="none" stroke={s.colour} strokeWidth={s.width} strokeLinejoin="round" />
                {values.map((v, i) => (v !== null && dotted[i] ? <circle key={i} cx={sx(i)} cy={sy(v)} r={3} fill={s.colour} /> : null))}
                {hover !== null && values[hover] !== null && values[hover] !== undefined ? (
                  <circle cx={sx(hover)} cy={sy(values[hover]!)} r={5} fill={s.colour} stroke={s.colour} />
                ) : null}
              </g>
            );
          })}
        </svg>
      )}
      {drawn && hoveredRow && analyses[hoveredRow.nodeId] ? (
        <div
          className="graph-tooltip"
          role="tooltip"
          style={{
            left: Math.min(sx(hover!) + 12, Math.max(0, size.width - 160)),
            top: 8,
          }}
        >
          <Tooltip row={hoveredRow} analyses={analyses} colours={colours} thresholds={thresholds} />
        </div>
      ) : null}
    </div>
  );
}
