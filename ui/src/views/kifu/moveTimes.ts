import type { MoveListItem } from "../../generated/commands";

// The move list's numbers and times. The first row is the start position whatever its move number
// (a record may start at move 37): it has no number and adds to neither side's time.

const twoDigits = (n: number) => String(n).padStart(2, "0");

// "mm:ss" below an hour; from an hour on "h:mm:ss", so that 6 hours 20 minutes reads "6:20:00" and
// never as minutes and seconds.
export function formatMoveTime(ms: number | null | undefined): string {
  if (ms === null || ms === undefined || !Number.isFinite(ms)) return "--:--";
  const seconds = Math.floor(Math.max(0, ms) / 1000);
  const minutes = Math.floor(seconds / 60);
  if (minutes < 60) return `${twoDigits(minutes)}:${twoDigits(seconds % 60)}`;
  return `${Math.floor(minutes / 60)}:${twoDigits(minutes % 60)}:${twoDigits(seconds % 60)}`;
}

// The number shown on row `index`: the move's own number, one less than the node's ply.
export function moveNumberText(item: Pick<MoveListItem, "ply">, index: number): string {
  return index === 0 ? "" : String(item.ply - 1);
}

// For each row the time used so far by the side that made its move: two running sums chosen by the
// parity of the ply, so they follow the alternating sides from any starting move number. The sums
// are worked out only as far down as a row asked for: a long record shown at its start needs its
// first rows' alone, and the sums of a hundred thousand rows were a good part of opening one.
export function accumulatedTimes(items: readonly Pick<MoveListItem, "ply" | "time">[]): (index: number) => number {
  const sums = new Float64Array(items.length);
  const sides = [0, 0];
  let known = 1;
  return (index) => {
    for (; known <= index && known < items.length; known++) {
      const item = items[known]!;
      const side = item.ply % 2;
      sides[side] += item.time?.consumed ?? 0;
      sums[known] = sides[side];
    }
    return sums[index] ?? 0;
  };
}

export function moveTimeText(consumed: number | null | undefined, accumulated: number): string {
  return `${formatMoveTime(consumed)} / ${formatMoveTime(accumulated)}`;
}
