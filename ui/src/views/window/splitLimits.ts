// Size limits of the window's two splits, in percent of the measured width or height.

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

export interface SplitLimits {
  firstMin: number;
  firstMax: number;
  secondMin: number;
  secondMax: number;
}

// Board pane (first) and record sidebar (second) across the width.
export function horizontalLimits(width: number | null): SplitLimits {
  const boardMin = width ? clamp((600 / width) * 100, 20, 60) : 30;
  const sidebarMin = width ? clamp((275 / width) * 100, 10, 40) : 15;
  return { firstMin: boardMin, firstMax: 100 - sidebarMin, secondMin: sidebarMin, secondMax: 100 - boardMin };
}

// Board (first) and session panel (second) down the board pane.
export function verticalLimits(height: number | null): SplitLimits {
  const panelMin = height ? clamp((192 / height) * 100, 10, 60) : 10;
  return { firstMin: 10, firstMax: 100 - panelMin, secondMin: panelMin, secondMax: 90 };
}

// A stored fraction as the initial percentage of the second part.
export function initialPercent(ratio: number | null | undefined): number {
  return ratio !== null && ratio !== undefined && Number.isFinite(ratio) ? Math.round(ratio * 100) : 30;
}
