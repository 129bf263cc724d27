// The rows of a long list that are in and near the view, from the rows' heights: a record of a
// hundred thousand plies cannot have a hundred thousand rows on the page.

// From a few screens on: each row drawn costs the page's every frame (its style, layout, paint and
// compositing), so even a 200-ply record steps faster with only its rows in view on the page.
export const WINDOWED_FROM_ROWS = 100;
// Rows drawn beyond each edge of the view, so that a scroll or a held key shows no gap.
export const OVERSCAN_ROWS = 20;

// The top of each row and, last, the list's height.
export function rowOffsets(count: number, heightOf: (index: number) => number): Float64Array {
  const offsets = new Float64Array(count + 1);
  for (let i = 0; i < count; i++) offsets[i + 1] = offsets[i] + heightOf(i);
  return offsets;
}

// The last row whose top is at or above `y`.
function rowAt(offsets: Float64Array, y: number): number {
  let low = 0;
  let high = offsets.length - 2;
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    if (offsets[middle] <= y) low = middle;
    else high = middle - 1;
  }
  return Math.max(0, low);
}

// The rows to draw, first to last inclusive (none when the list is empty).
export function rowWindow(offsets: Float64Array, scrollTop: number, viewHeight: number): { first: number; last: number } {
  const count = offsets.length - 1;
  if (count <= 0) return { first: 0, last: -1 };
  const first = Math.max(0, rowAt(offsets, scrollTop) - OVERSCAN_ROWS);
  const last = Math.min(count - 1, rowAt(offsets, scrollTop + Math.max(viewHeight, 0)) + OVERSCAN_ROWS);
  return { first, last };
}

// Where to scroll so that the row is in view, moving as little as possible (null: it is in view).
export function scrollToShow(offsets: Float64Array, index: number, scrollTop: number, viewHeight: number): number | null {
  const top = offsets[index];
  const bottom = offsets[index + 1];
  if (top < scrollTop) return top;
  if (bottom > scrollTop + viewHeight) return Math.max(0, bottom - viewHeight);
  return null;
}
