import { boardImageGeometry, type Rect } from "./geometry";

// What stands for the board picture while it is being made after start-up: its wood, a plain
// colour in the same place and of the same shade as the picture's (ui/art/generate.mjs draws the
// wood 90 picture pixels beyond the outer grid lines, lighter or darker with the board's level).

const WOOD_MARGIN = 90;
const LIGHTEST = [246, 228, 184] as const;
const DARKEST = [178, 122, 60] as const;

// The wood's rectangle inside the picture's rectangle `image`.
export function woodRect(image: Rect): Rect {
  const g = boardImageGeometry;
  const sx = image.width / g.width;
  const sy = image.height / g.height;
  return {
    x: image.x + (g.gridLeft - WOOD_MARGIN) * sx,
    y: image.y + (g.gridTop - WOOD_MARGIN) * sy,
    width: (g.gridWidth + 2 * WOOD_MARGIN) * sx,
    height: (g.gridHeight + 2 * WOOD_MARGIN) * sy,
  };
}

// The wood's colour at a board level of 0 (lightest) to 100 (darkest).
export function woodColour(level: number): string {
  const t = Math.min(Math.max(level, 0), 100) / 100;
  const [r, g, b] = LIGHTEST.map((v, i) => Math.round(v + (DARKEST[i]! - v) * t));
  return `rgb(${r},${g},${b})`;
}
