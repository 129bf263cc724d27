import { type ReactNode, useLayoutEffect, useRef, useState } from "react";
import type { SplitLimits } from "./splitLimits";

// Two panes and a draggable divider. The second pane's share is kept in percent; the limits are
// worked out from the measured size on every change. Only sizes the user drags are reported.

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

export function Split(props: {
  direction: "horizontal" | "vertical";
  limits(size: number | null): SplitLimits;
  initialSecondPercent: number;
  onDragged(secondPercent: number): void;
  first: ReactNode;
  second: ReactNode;
  className?: string;
  secondClassName?: string;
  testId?: string;
}) {
  const horizontal = props.direction === "horizontal";
  const root = useRef<HTMLDivElement>(null);
  const [size, setSize] = useState<number | null>(null);
  const [second, setSecond] = useState(props.initialSecondPercent);
  useLayoutEffect(() => {
    const element = root.current;
    if (!element) return;
    const measure = () => setSize(horizontal ? element.clientWidth : element.clientHeight);
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, [horizontal]);

  const limits = props.limits(size);
  const shown = clamp(second, Math.max(limits.secondMin, 100 - limits.firstMax), Math.min(limits.secondMax, 100 - limits.firstMin));

  const onPointerDown = (event: React.PointerEvent<HTMLDivElement>) => {
    if (event.button !== 0) return;
    event.preventDefault();
    const element = root.current!;
    const handle = event.currentTarget;
    handle.setPointerCapture(event.pointerId);
    const move = (e: PointerEvent) => {
      const box = element.getBoundingClientRect();
      const total = horizontal ? box.width : box.height;
      if (total <= 0) return;
      const offset = horizontal ? box.right - e.clientX : box.bottom - e.clientY;
      const l = props.limits(total);
      const next = clamp((offset / total) * 100, Math.max(l.secondMin, 100 - l.firstMax), Math.min(l.secondMax, 100 - l.firstMin));
      setSecond(next);
      props.onDragged(next);
    };
    const up = () => {
      handle.removeEventListener("pointermove", move);
      handle.removeEventListener("pointerup", up);
      handle.removeEventListener("pointercancel", up);
    };
    handle.addEventListener("pointermove", move);
    handle.addEventListener("pointerup", up);
    handle.addEventListener("pointercancel", up);
  };

  return (
    <div ref={root} className={`split split-${props.direction} ${props.className ?? ""}`} data-testid={props.testId}>
      <div className="split-pane" style={{ flexBasis: `${100 - shown}%` }}>
        {props.first}
      </div>
      <div
        className="split-handle"
        role="separator"
        aria-orientation={horizontal ? "vertical" : "horizontal"}
        aria-valuenow={Math.round(shown)}
        onPointerDown={onPointerDown}
      />
      <div className={`split-pane ${props.secondClassName ?? ""}`} style={{ flexBasis: `${shown}%` }}>
        {props.second}
      </div>
    </div>
  );
}
