import { type ReactNode, useRef, useState } from "react";
import { ChevronDown, ChevronUp } from "./KifuIcons";

// A top part over a lower part that folds down to its title bar. Sizes are percentages of the
// panel's height given to the top part; the lower part exists only while expanded, and each
// expansion starts from the size this panel last committed, else the override, else the default.

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

export interface CollapsibleSplitPanelProps {
  top: ReactNode;
  bottom: ReactNode;
  bottomTitle: string;
  expanded?: boolean;
  onExpandedChange?(expanded: boolean): void;
  defaultTopSize?: number;
  topSizeOverride?: number | null;
  onTopSizeCommit?(size: number): void;
  minTopSize?: number;
  minBottomSize?: number;
  borders?: boolean;
  testId?: string;
}

function TitleBar({ title, expanded, borders, onToggle }: { title: string; expanded: boolean; borders: boolean; onToggle(): void }) {
  return (
    <button
      type="button"
      className="collapsible-title"
      data-border={borders ? "" : undefined}
      aria-expanded={expanded}
      onClick={onToggle}
    >
      {expanded ? <ChevronDown size={15} /> : <ChevronUp size={15} />}
      <span className="collapsible-title-text">{title}</span>
    </button>
  );
}

export function CollapsibleSplitPanel(props: CollapsibleSplitPanelProps) {
  const [ownExpanded, setOwnExpanded] = useState(false);
  const expanded = props.expanded ?? ownExpanded;
  const committed = useRef<number | null>(null);
  const borders = props.borders ?? true;
  const minTop = props.minTopSize ?? 20;
  const minBottom = props.minBottomSize ?? 15;
  const toggle = () => {
    const next = !expanded;
    if (props.expanded === undefined) setOwnExpanded(next);
    props.onExpandedChange?.(next);
  };
  const title = <TitleBar title={props.bottomTitle} expanded={expanded} borders={borders} onToggle={toggle} />;

  if (!expanded) {
    return (
      <div className="collapsible" data-testid={props.testId} data-expanded="false">
        <div className="collapsible-top collapsible-top-full">{props.top}</div>
        {title}
      </div>
    );
  }
  const initial = committed.current ?? props.topSizeOverride ?? props.defaultTopSize ?? 80;
  return (
    <ExpandedSplit
      key="expanded"
      testId={props.testId}
      initialTop={clamp(initial, minTop, 100 - minBottom)}
      minTop={minTop}
      minBottom={minBottom}
      top={props.top}
      title={title}
      bottom={props.bottom}
      borders={borders}
      onCommit={(size) => {
        committed.current = size;
        props.onTopSizeCommit?.(size);
      }}
    />
  );
}

function ExpandedSplit(props: {
  testId?: string;
  initialTop: number;
  minTop: number;
  minBottom: number;
  top: ReactNode;
  title: ReactNode;
  bottom: ReactNode;
  borders: boolean;
  onCommit(size: number): void;
}) {
  const root = useRef<HTMLDivElement>(null);
  const [top, setTop] = useState(props.initialTop);
  const onPointerDown = (event: React.PointerEvent<HTMLDivElement>) => {
    if (event.button !== 0) return;
    event.preventDefault();
    const handle = event.currentTarget;
    handle.setPointerCapture?.(event.pointerId);
    let noted: number | null = null;
    const move = (e: PointerEvent) => {
      const box = root.current?.getBoundingClientRect();
      if (!box || box.height <= 0) return;
      noted = clamp(((e.clientY - box.top) / box.height) * 100, props.minTop, 100 - props.minBottom);
      setTop(noted);
    };
    const up = () => {
      handle.removeEventListener("pointermove", move);
      handle.removeEventListener("pointerup", up);
      handle.removeEventListener("pointercancel", up);
      if (noted !== null) props.onCommit(noted);
    };
    handle.addEventListener("pointermove", move);
    handle.addEventListener("pointerup", up);
    handle.addEventListener("pointercancel", up);
  };
  return (
    <div ref={root} className="collapsible" data-testid={props.testId} data-expanded="true">
      <div className="collapsible-top" style={{ flexBasis: `${top}%` }}>
        {props.top}
      </div>
      <div
        className="collapsible-handle"
        role="separator"
        aria-orientation="horizontal"
        aria-valuenow={Math.round(top)}
        onPointerDown={onPointerDown}
      />
      <div className="collapsible-bottom" style={{ flexBasis: `${100 - top}%` }}>
        {props.title}
        <div className="collapsible-content" data-border={props.borders ? "" : undefined}>
          {props.bottom}
        </div>
      </div>
    </div>
  );
}
