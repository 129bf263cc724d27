// The rules of a 0-10 level slider: a drag shows its value at once and commits once, on release,
// when the value differs from the one at the press; each key that changes the value commits at once.

export const MIN_LEVEL = 0;
export const MAX_LEVEL = 10;

export function clampLevel(value: number): number {
  return Math.min(MAX_LEVEL, Math.max(MIN_LEVEL, Math.round(value)));
}

// The value after a key on the focused slider, or null when the key is not one of the slider's.
export function levelAfterKey(value: number, key: string, shiftKey: boolean): number | null {
  const big = MAX_LEVEL - MIN_LEVEL;
  switch (key) {
    case "ArrowLeft":
    case "ArrowDown":
      return clampLevel(value - (shiftKey ? big : 1));
    case "ArrowRight":
    case "ArrowUp":
      return clampLevel(value + (shiftKey ? big : 1));
    case "PageDown":
      return clampLevel(value - big);
    case "PageUp":
      return clampLevel(value + big);
    case "Home":
      return MIN_LEVEL;
    case "End":
      return MAX_LEVEL;
    default:
      return null;
  }
}

// One drag from press to release. `release` answers the value to commit, or null.
export class LevelDrag {
  private readonly pressed: number;
  private current: number;

  constructor(pressed: number) {
    this.pressed = pressed;
    this.current = pressed;
  }

  move(value: number): number {
    this.current = clampLevel(value);
    return this.current;
  }

  release(): number | null {
    return this.current !== this.pressed ? this.current : null;
  }
}
