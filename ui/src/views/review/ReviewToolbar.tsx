import { type ReactNode, useEffect, useLayoutEffect, useRef, useState } from "react";
import { EngineStatusIndicator } from "../../messages/EngineStatusIndicator";
import type { EngineStatus } from "../../messages/errorText";
import { HoverTooltip } from "../common/HoverTooltip";
import { DropdownMenu, type MenuEntry } from "../common/Menu";
import { BranchIcon, ClipboardIcon, CommentIcon, EllipsisIcon, GearIcon, PlayIcon, StopIcon } from "./ReviewIcons";
import { candidateOptions, thinkTimeOptions } from "./pvFormat";
import { fittingActions, reviewButtonState } from "./reviewLogic";
import { reviewText } from "../../messages/reviewText";
import { log } from "../../log";

// The row above the candidate table: the engine and its review button, the review's time and
// count while it runs, and the record actions at the right, which fold into a menu when narrow.

export interface ToolbarAction {
  key: string;
  label: string;
  icon: ReactNode;
  onClick(): void;
  disabled?: boolean;
  tooltip?: string;
  dot?: boolean;
}

function ActionButton({ action }: { action: ToolbarAction }) {
  return (
    <HoverTooltip text={action.tooltip}>
      <button type="button" className="btn btn-ghost rv-action" disabled={action.disabled} onClick={action.onClick}>
        {action.icon}
        {action.label}
        {action.dot && <span className="rv-dot" data-testid="comment-dot" />}
      </button>
    </HoverTooltip>
  );
}

// The buttons are measured once in a hidden copy; the area's width is followed from then on.
function ActionArea({ actions }: { actions: ToolbarAction[] }) {
  const area = useRef<HTMLDivElement>(null);
  const copy = useRef<HTMLDivElement>(null);
  const widths = useRef<number[] | null>(null);
  const [shown, setShown] = useState(actions.length);
  useLayoutEffect(() => {
    const element = area.current;
    if (!element) return;
    widths.current ??= [...(copy.current?.children ?? [])].map((child) => (child as HTMLElement).offsetWidth);
    const fit = () => setShown(fittingActions(widths.current!, element.clientWidth));
    fit();
    const observer = new ResizeObserver(fit);
    observer.observe(element);
    return () => observer.disconnect();
  }, []);
  const rest = actions.slice(shown);
  const menu: MenuEntry[] = rest.map((action) => ({
    kind: "item",
    label: action.dot ? `${action.label} ●` : action.label,
    onSelect: action.onClick,
    disabled: action.disabled,
  }));
  return (
    <div className="rv-actions" ref={area}>
      <div className="rv-actions-copy" ref={copy} aria-hidden="true">
        {actions.map((action) => (
          <span key={action.key} className="btn btn-ghost rv-action">
            {action.icon}
            {action.label}
          </span>
        ))}
      </div>
      {actions.slice(0, shown).map((action) => (
        <ActionButton key={action.key} action={action} />
      ))}
      {rest.length > 0 && (
        <DropdownMenu trigger={<EllipsisIcon />} triggerClassName="btn btn-ghost rv-overflow" entries={menu} triggerLabel={reviewText.more} />
      )}
    </div>
  );
}

export interface ReviewToolbarProps {
  isAnalyzing: boolean;
  profileNames: string[];
  selectedProfile: string | null;
  engineStatus: EngineStatus | null;
  multiPv: number;
  thinkTimeMs: number;
  isGameEnd: boolean;
  actions: ToolbarAction[];
  onModeToggle(): void;
  onProfileChange(name: string): void;
  onMultiPvChange(count: number): void;
  onThinkTimeChange(ms: number): void;
  onOpenSettings(): void;
  onOpenGuide(): void;
}

export function ReviewToolbar(props: ReviewToolbarProps) {
  const button = reviewButtonState(props.isAnalyzing, props.engineStatus, props.isGameEnd);
  // Told once the button is on the screen as it now is: a press on a button still greyed out does
  // nothing, and the log is how one tells a press that came too early from one that was lost.
  useEffect(() => {
    log.info(`[ReviewToolbar] Review button ${button.disabled ? "unavailable" : "available"}`);
  }, [button.disabled]);
  return (
    <div className="rv-toolbar" data-testid="review-toolbar">
      <button type="button" className="btn btn-ghost rv-settings" aria-label={reviewText.engineSettings} title={reviewText.engineSettings} onClick={props.onOpenSettings}>
        <GearIcon />
      </button>
      {props.profileNames.length > 0 ? (
        <>
          <select
            className="select-trigger rv-profile"
            aria-label={reviewText.engine}
            value={props.selectedProfile ?? ""}
            disabled={props.isAnalyzing}
            onChange={(event) => props.onProfileChange(event.target.value)}
          >
            {props.selectedProfile === null && (
              <option value="" disabled>
                {reviewText.engine}
              </option>
            )}
            {props.profileNames.map((name) => (
              <option key={name} value={name}>
                {name}
              </option>
            ))}
          </select>
          {props.engineStatus && <EngineStatusIndicator status={props.engineStatus} />}
          <span className="rv-separator" aria-hidden="true" />
          <HoverTooltip text={button.tooltip}>
            <button
              type="button"
              className={`btn ${props.isAnalyzing ? "btn-default" : "btn-outline"} rv-review`}
              disabled={button.disabled}
              onClick={props.onModeToggle}
            >
              {props.isAnalyzing ? <StopIcon /> : <PlayIcon />}
              {props.isAnalyzing ? reviewText.stop : reviewText.review}
            </button>
          </HoverTooltip>
          {props.isAnalyzing && (
            <>
              <select
                className="select-trigger rv-think-time"
                aria-label={reviewText.thinkTime}
                value={props.thinkTimeMs}
                onChange={(event) => props.onThinkTimeChange(Number(event.target.value))}
              >
                {thinkTimeOptions.map((option) => (
                  <option key={option.value} value={option.value}>
                    {option.label}
                  </option>
                ))}
              </select>
              <select
                className="select-trigger rv-multi-pv"
                aria-label={reviewText.candidates}
                value={props.multiPv}
                onChange={(event) => props.onMultiPvChange(Number(event.target.value))}
              >
                {candidateOptions.map((option) => (
                  <option key={option.value} value={option.value}>
                    {option.label}
                  </option>
                ))}
              </select>
            </>
          )}
        </>
      ) : (
        <>
          <span className="rv-no-profile">{reviewText.needsProfile}</span>
          <button type="button" className="rv-link" onClick={props.onOpenGuide}>
            {reviewText.setupGuide}
          </button>
          <span className="rv-separator" aria-hidden="true" />
        </>
      )}
      <ActionArea actions={props.actions} />
    </div>
  );
}

export const actionIcons = {
  mainline: <BranchIcon />,
  paste: <ClipboardIcon />,
  comment: (crossed: boolean) => <CommentIcon crossed={crossed} />,
};
