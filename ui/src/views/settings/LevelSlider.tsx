import { useEffect, useId, useRef, useState } from "react";
import { LevelDrag, clampLevel, levelAfterKey } from "./levelSlider";

// A 0-10 level: a drag shows its value at once and commits once when the pointer is released;
// each key that changes the value commits at once.
export function LevelSlider(props: { label: string; value: number; onCommit(value: number): void }) {
  const { value, onCommit } = props;
  const [shown, setShown] = useState(value);
  const drag = useRef<LevelDrag | null>(null);
  const commit = useRef(onCommit);
  commit.current = onCommit;
  const id = useId();

  // A new stored value replaces the shown one.
  useEffect(() => setShown(value), [value]);

  const endDrag = () => {
    const ended = drag.current;
    drag.current = null;
    const committed = ended?.release() ?? null;
    if (committed !== null) commit.current(committed);
  };

  return (
    <div className="level-slider">
      <label className="level-slider-label" htmlFor={id}>
        {props.label}
      </label>
      <input
        id={id}
        type="range"
        min={0}
        max={10}
        step={1}
        value={shown}
        onPointerDown={() => {
          drag.current = new LevelDrag(shown);
          // The release may come outside the slider.
          window.addEventListener("pointerup", endDrag, { once: true });
          window.addEventListener("pointercancel", endDrag, { once: true });
        }}
        onChange={(event) => {
          const next = clampLevel(Number(event.target.value));
          if (drag.current) setShown(drag.current.move(next));
          else if (next !== shown) {
            setShown(next);
            onCommit(next);
          }
        }}
        onKeyDown={(event) => {
          const next = levelAfterKey(shown, event.key, event.shiftKey);
          if (next === null) return;
          event.preventDefault();
          if (next === shown) return;
          setShown(next);
          onCommit(next);
        }}
      />
      <span className="level-slider-value" data-testid="level-value">
        {shown}
      </span>
    </div>
  );
}
