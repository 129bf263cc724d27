import type { MoveTreeSnapshot, NodeAnalysis, SearchInfo, TerminalResult } from "../../generated/commands";

// The evaluation graph's data: one row per node of the current line, one series per review profile
// and a black and a white series per stretch of game analyses. Values are from Black's side and
// clamped to ±2000, the height of the chart.

export const GRAPH_LIMIT = 2000;
export const profileColorPalette = [
  "#365877",
  "#B03535",
  "#85788C",
  "#C8962B",
  "#88A45B",
  "#87806D",
  "#CF7E47",
  "#879286",
] as const;

export type LinePoint = { nodeId: string; index: number };
export type Analyses = { readonly [nodeId: string]: NodeAnalysis };

// What the tooltip says about one evaluation.
export type Reading =
  | { kind: "terminal"; terminal: TerminalResult }
  | { kind: "score"; value: number; mate: boolean; mateLength: number | null };

export function readEvaluation(info: SearchInfo | null | undefined): Reading | null {
  if (!info) return null;
  if (info.terminal) return { kind: "terminal", terminal: info.terminal };
  if (!info.score) return null;
  const [value, kind] = info.score;
  if (kind.startsWith("Mate")) return { kind: "score", value, mate: true, mateLength: kind === "MateSignOnly" ? null : value };
  return { kind: "score", value, mate: false, mateLength: null };
}

export function graphValue(reading: Reading | null): number | null {
  if (!reading) return null;
  if (reading.kind === "terminal") return reading.terminal.winner === "Black" ? GRAPH_LIMIT : -GRAPH_LIMIT;
  if (reading.mate) return reading.value > 0 ? GRAPH_LIMIT : -GRAPH_LIMIT;
  return Math.min(GRAPH_LIMIT, Math.max(-GRAPH_LIMIT, reading.value));
}

const valueOf = (info: SearchInfo | null | undefined) => graphValue(readEvaluation(info));

export type GraphRow = { ply: number; nodeId: string; values: Record<string, number | null> };
export type GameRange = { start: number; end: number };

export const reviewKey = (profile: string) => `review_${profile}`;
export const gameKey = (range: number, side: "black" | "white") => `game_${side}_${range}`;

// Stretches of the line that belong to a game: a reviewed node ends the open stretch, any other
// node opens one, and only stretches that hold game analyses count.
export function gameRanges(points: readonly LinePoint[], analyses: Analyses): GameRange[] {
  const ranges: GameRange[] = [];
  let open: { start: number; hasGame: boolean } | null = null;
  points.forEach((point, i) => {
    const analysis = analyses[point.nodeId];
    if (analysis && "Review" in analysis) {
      if (open?.hasGame) ranges.push({ start: open.start, end: i - 1 });
      open = null;
      return;
    }
    open ??= { start: i, hasGame: false };
    if (analysis && "Game" in analysis) open.hasGame = true;
  });
  const last = open as { start: number; hasGame: boolean } | null;
  if (last?.hasGame) ranges.push({ start: last.start, end: points.length - 1 });
  return ranges;
}

// Review profiles of the line in the order they first appear along it.
export function lineProfiles(points: readonly LinePoint[], analyses: Analyses): string[] {
  const names: string[] = [];
  for (const point of points) {
    const analysis = analyses[point.nodeId];
    if (analysis && "Review" in analysis && !names.includes(analysis.Review.profile_name)) names.push(analysis.Review.profile_name);
  }
  return names;
}

export function graphRows(points: readonly LinePoint[], analyses: Analyses) {
  const profiles = lineProfiles(points, analyses);
  const ranges = gameRanges(points, analyses);
  const rows: GraphRow[] = points.map((point, i) => {
    const analysis = analyses[point.nodeId];
    const values: Record<string, number | null> = {};
    for (const profile of profiles) {
      values[reviewKey(profile)] =
        analysis && "Review" in analysis && analysis.Review.profile_name === profile ? valueOf(analysis.Review.search_info) : null;
    }
    ranges.forEach((range, r) => {
      const inside = i >= range.start && i <= range.end && analysis && "Game" in analysis;
      values[gameKey(r, "black")] = inside ? valueOf(analysis.Game.black?.search_info) : null;
      values[gameKey(r, "white")] = inside ? valueOf(analysis.Game.white?.search_info) : null;
    });
    return { ply: i, nodeId: point.nodeId, values };
  });
  return { rows, profiles, ranges };
}

// Every review profile of the tree (walked each node before its children), then those of analyses
// outside it (side boards) in sorted node-id order.
export function collectReviewProfiles(tree: MoveTreeSnapshot | null | undefined, analyses: Analyses): string[] {
  const names: string[] = [];
  const take = (id: string) => {
    const analysis = analyses[id];
    if (analysis && "Review" in analysis && !names.includes(analysis.Review.profile_name)) names.push(analysis.Review.profile_name);
  };
  // Most records have no review: the walk of a long record's tree would find nothing.
  const reviewed = Object.values(analyses).some((analysis) => "Review" in analysis);
  if (tree && reviewed) {
    const pending = [tree.root_id];
    const seen = new Set<string>();
    while (pending.length > 0) {
      const id = pending.pop()!;
      if (seen.has(id)) continue;
      seen.add(id);
      take(id);
      const children = tree.nodes[id]?.children ?? [];
      for (let i = children.length - 1; i >= 0; --i) pending.push(children[i]);
    }
  }
  for (const id of Object.keys(analyses).sort()) take(id);
  return names;
}

// Profiles keep their colours; new ones take the first free colour, and once all eight are taken
// the palette is used again from its start.
export function assignProfileColors(names: readonly string[], previous: ReadonlyMap<string, string>): Map<string, string> {
  const next = new Map<string, string>();
  const used = new Set<string>();
  for (const name of names) {
    const colour = previous.get(name);
    if (colour) {
      next.set(name, colour);
      used.add(colour);
    }
  }
  let reuse = 0;
  for (const name of names) {
    if (next.has(name)) continue;
    const free = profileColorPalette.find((colour) => !used.has(colour));
    const colour = free ?? profileColorPalette[reuse++ % profileColorPalette.length];
    used.add(colour);
    next.set(name, colour);
  }
  return next;
}

export const profileColour = (colours: ReadonlyMap<string, string>, profile: string) =>
  colours.get(profile) ?? profileColorPalette[0];

// The current profile last, so that it is drawn on top.
export function reviewSeriesOrder(profiles: readonly string[], current: string | null): string[] {
  const others = profiles.filter((p) => p !== current);
  return current !== null && profiles.includes(current) ? [...others, current] : others;
}

export function xDomainMax(count: number): number {
  return Math.max(count - 1, 1);
}

// A move number's label needs about this many pixels to stand apart from the next one.
export const X_LABEL_PIXELS = 30;
const tickSteps = [10, 20, 50, 100, 200, 500, 1000] as const;

// 0, step, 2 × step, … up to the last index, and the last index itself. The step is 10 while the
// labels have room at that spacing on a plot `plotWidth` pixels wide, else the next of 20, 50, 100, …
// that leaves them room: a long record gets fewer labels instead of labels run together.
export function xTicks(count: number, plotWidth = Infinity): number[] {
  const last = count - 1;
  const span = Math.max(last, 1);
  const step = tickSteps.find((s) => (s / span) * plotWidth >= X_LABEL_PIXELS) ?? tickSteps[tickSteps.length - 1]!;
  const ticks: number[] = [];
  for (let t = 0; t <= Math.max(last, 0); t += step) ticks.push(t);
  if (last > 0 && last % step !== 0) ticks.push(last);
  return ticks;
}

export const yTicks = [-GRAPH_LIMIT, 0, GRAPH_LIMIT] as const;
export function yTickLabel(value: number): string {
  if (value === 0) return "0";
  return `${value > 0 ? "+" : ""}${value / 1000}k`;
}

// Dots of a review series: every value next to a gap or an end.
export function isolatedPoints(values: readonly (number | null)[]): boolean[] {
  return values.map((v, i) => v !== null && (i === 0 || values[i - 1] === null || i === values.length - 1 || values[i + 1] === null));
}

// The index under a click when the chart gives only the pointer's position: the plot is 98 % of
// the panel's width less the 35 px axis and 10 px margins on each side.
export function indexAtX(x: number, panelWidth: number, count: number): number | null {
  if (count === 0) return null;
  const max = xDomainMax(count);
  const plot = 0.98 * panelWidth - 35 - 10 - 10;
  const index = plot <= 0 ? 0 : Math.min(max, Math.max(0, Math.round((x / plot) * max)));
  return index < count ? index : null;
}

export function currentProfileOf(analyses: Analyses, nodeId: string | null, lastSeen: string | null): string | null {
  const analysis = nodeId ? analyses[nodeId] : undefined;
  return analysis && "Review" in analysis ? analysis.Review.profile_name : lastSeen;
}
