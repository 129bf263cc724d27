import { engineStatusText, type EngineStatus } from "./errorText";

// A red circled exclamation mark beside an engine choice whose engine cannot be used; its tooltip,
// shown at once on hover, says why.
export function EngineStatusIndicator({ status }: { status: EngineStatus }) {
  const text = engineStatusText(status);
  if (!text) return null;
  return (
    <span className="engine-status" tabIndex={0} aria-label={text} data-testid="engine-status">
      <svg className="icon-16" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="2"
        strokeLinecap="round" aria-hidden="true">
        <circle cx="12" cy="12" r="10" />
        <path d="M12 8v4M12 16h.01" />
      </svg>
      <span className="tooltip" role="tooltip">{text}</span>
    </span>
  );
}
